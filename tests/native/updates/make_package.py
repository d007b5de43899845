#!/usr/bin/env python3
"""Writes an update package for the updater's tests.

Usage: make_package.py OUT SPEC_JSON
SPEC_JSON is a list of entries: {"name": "orvelle", "data": "text", "mode": 493}
with "type" one of "file" (default), "dir", "symlink" (with "target"), and
"format" on the first entry choosing "gnu", "pax" or "ustar" (default pax).
"""
import io
import json
import sys
import tarfile

out, spec = sys.argv[1], json.loads(sys.argv[2])
formats = {"gnu": tarfile.GNU_FORMAT, "pax": tarfile.PAX_FORMAT, "ustar": tarfile.USTAR_FORMAT}
chosen = formats[spec[0].get("format", "pax")] if spec else tarfile.PAX_FORMAT
with tarfile.open(out, "w:gz", format=chosen) as archive:
    for entry in spec:
        info = tarfile.TarInfo(entry["name"])
        kind = entry.get("type", "file")
        info.mode = entry.get("mode", 0o644)
        if kind == "dir":
            info.type = tarfile.DIRTYPE
            archive.addfile(info)
        elif kind == "symlink":
            info.type = tarfile.SYMTYPE
            info.linkname = entry["target"]
            archive.addfile(info)
        else:
            data = entry.get("data", "").encode()
            if "repeat" in entry:
                data = data * entry["repeat"]
            info.size = len(data)
            archive.addfile(info, io.BytesIO(data))
