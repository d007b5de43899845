#!/usr/bin/env python3
"""Touch STAMP only when the files under DIR differ from the last run, so
steps that depend on the stamp rerun only for real changes."""
import hashlib, pathlib, sys

folder, stamp = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
digest = hashlib.sha256()
if folder.is_dir():
    for path in sorted(p for p in folder.rglob("*") if p.is_file()):
        digest.update(str(path.relative_to(folder)).encode())
        digest.update(path.read_bytes())
new = digest.hexdigest()
if not stamp.exists() or stamp.read_text() != new:
    stamp.write_text(new)
