#!/usr/bin/env python3
"""Writes the open-source notices of the native libraries in a program.

Usage: core_notices.py BUILD_DIR TARGET OUT_HTML OUT_JSON

What the program is made of is read from the build itself, before it is
linked: the libraries on its link command (ninja -t commands) and the
headers its objects were compiled with (ninja -t deps), so header-only and
static libraries count as much as shared ones. Each file is traced to the
Debian package that installed it; packages of one source package form one
library, whose notice is the package's copyright file. The C and C++
runtimes of the system (glibc, libstdc++, libgcc) are part of the operating
system and are left out.
"""
import html
import json
import os
import re
import shlex
import struct
import subprocess
import sys

SYSTEM_SOURCES = {"glibc", "gcc-12", "gcc-defaults", "linux"}
OUR_FOLDERS = ("src/", "src-common/", "crdt/")


def run(*command, check=True):
    return subprocess.run(command, check=check, capture_output=True, text=True).stdout


class Lookups:
    """What the installed system answered before: the file each -l flag named
    and the package that installed each file. The script runs after every
    change of the core's code, on the path to the program's link, and asking
    the compiler and dpkg again took most of its time. The answers are kept
    in the build tree until the package database changes."""

    def __init__(self, build_dir):
        self.path = os.path.join(build_dir, "core_notices_lookups.json")
        self.stamp = os.stat("/var/lib/dpkg/status").st_mtime_ns
        self.libraries, self.owners = {}, {}
        try:
            with open(self.path, encoding="utf-8") as f:
                kept = json.load(f)
            if kept.get("dpkg_status") == self.stamp:
                self.libraries, self.owners = kept["libraries"], kept["owners"]
        except (OSError, ValueError, KeyError):
            pass

    def save(self):
        with open(self.path, "w", encoding="utf-8") as f:
            json.dump({"dpkg_status": self.stamp, "libraries": self.libraries, "owners": self.owners}, f)


def library_file(name, lookups):
    """The file the linker takes for -lNAME, or "" if the compiler knows none."""
    if name not in lookups.libraries:
        found = run("c++", f"-print-file-name=lib{name}.so").strip()
        if not os.path.isabs(found):
            found = run("c++", f"-print-file-name=lib{name}.a").strip()
        lookups.libraries[name] = found if os.path.isabs(found) else ""
    return lookups.libraries[name]


def link_libraries(build_dir, target, lookups):
    commands = run("ninja", "-C", build_dir, "-t", "commands", target).strip().splitlines()
    link = next(line for line in reversed(commands) if f" -o {target} " in f" {line} " or line.endswith(f"-o {target}"))
    files = []
    for word in shlex.split(link):
        if word.startswith("-l") and len(word) > 2:
            found = library_file(word[2:], lookups)
            if found:
                files.append(found)
        elif word.startswith("/") and re.search(r"\.(so(\.[0-9.]+)?|a)$", word):
            files.append(word)
    return files


def compiled_headers(build_dir):
    """The system headers our objects were compiled with, from Ninja's deps
    log. The log is read here rather than through "ninja -t deps", which may
    rewrite a log that the running build is appending to."""
    with open(os.path.join(build_dir, ".ninja_deps"), "rb") as f:
        data = f.read()
    if not data.startswith(b"# ninjadeps\n"):
        return set()
    position = 16  # the magic and the format version
    paths, deps = [], {}
    while position + 4 <= len(data):
        (raw,) = struct.unpack_from("<I", data, position)
        size = raw & 0x7FFFFFFF
        record = data[position + 4 : position + 4 + size]
        if len(record) < size:
            break  # a record still being written
        position += 4 + size
        if raw >> 31:
            (out,) = struct.unpack_from("<i", record, 0)
            deps[out] = struct.unpack_from(f"<{(size - 12) // 4}i", record, 12)
        else:
            paths.append(record[:-4].rstrip(b"\0").decode("utf-8", "replace"))
    headers = set()
    for out, inputs in deps.items():
        if out < len(paths) and paths[out].startswith(OUR_FOLDERS):
            headers.update(paths[i] for i in inputs if i < len(paths) and paths[i].startswith("/usr/"))
    return headers


def packages_of(paths, lookups):
    """Maps each path to the binary package that installed it; dpkg is asked
    only about paths it was not asked about before ("" for no package)."""
    unknown = [path for path in paths if path not in lookups.owners]
    if unknown:
        owners = {}
        candidates = {}
        for path in unknown:
            real = os.path.realpath(path)
            for option in {path, real, real.replace("/usr/lib/", "/lib/", 1)}:
                candidates.setdefault(option, set()).add(path)
        output = subprocess.run(["dpkg", "-S", *sorted(candidates)], capture_output=True, text=True).stdout
        for line in output.splitlines():
            if ": " not in line:
                continue
            packages, path = line.split(": ", 1)
            for asked in candidates.get(path, ()):
                owners.setdefault(asked, packages.split(",")[0].strip().split(":")[0])
        for path in unknown:
            lookups.owners[path] = owners.get(path, "")
    return {path: lookups.owners[path] for path in paths if lookups.owners[path]}


def package_facts(packages):
    output = run("dpkg-query", "-W", "-f=${Package}\t${source:Package}\t${Version}\n", *sorted(packages))
    facts = {}
    for line in output.splitlines():
        package, source, version = line.split("\t")
        facts[package] = (source or package, version)
    return facts


def license_of(copyright_text):
    """The licence of the main files of a machine-readable copyright file."""
    if not copyright_text.startswith("Format:"):
        return "Other (see the notice)"
    for stanza in re.split(r"\n\s*\n", copyright_text):
        if re.search(r"^Files:\s*\*\s*$", stanza, re.M):
            found = re.search(r"^License:\s*(.+)$", stanza, re.M)
            if found:
                return found.group(1).strip()
    found = re.search(r"^License:\s*(.+)$", copyright_text, re.M)
    return found.group(1).strip() if found else "Other (see the notice)"


def copyright_text(package):
    path = f"/usr/share/doc/{package}/copyright"
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            return f.read()
    except OSError:
        return ""


def libraries(build_dir, target):
    lookups = Lookups(build_dir)
    paths = set(link_libraries(build_dir, target, lookups)) | compiled_headers(build_dir)
    owners = packages_of(paths, lookups)
    lookups.save()
    facts = package_facts(set(owners.values()))
    found = {}
    for package in sorted(set(owners.values())):
        source, version = facts.get(package, (package, ""))
        if source in SYSTEM_SOURCES:
            continue
        entry = found.setdefault(source, {"name": source, "version": version, "packages": [], "text": ""})
        entry["packages"].append(package)
        if not entry["text"]:
            entry["text"] = copyright_text(package)
    for entry in found.values():
        entry["license"] = license_of(entry["text"])
    return sorted(found.values(), key=lambda entry: entry["name"])


PAGE = """<!doctype html>
<html lang="en"><head><meta charset="utf-8"><title>Open-source notices: native libraries</title>
<style>
body {{ margin: 0; padding: 20px 24px; font: 14px/1.5 Inter, Helvetica, Arial, sans-serif; color: #222; background: transparent; }}
html.dark body {{ color: #eee; }}
h1 {{ font-size: 1.3rem; }} h2 {{ font-size: 1.1rem; margin-top: 2em; }} h3 {{ font-size: 1rem; }}
table {{ border-collapse: collapse; }} td, th {{ padding: 4px 12px 4px 0; text-align: left; }}
pre {{ white-space: pre-wrap; font-size: 12px; padding: 10px; border: 1px solid rgba(128,128,128,.35); border-radius: 4px; }}
a {{ color: inherit; }}
</style>
<script>if (new URLSearchParams(location.search).get("theme") === "dark") document.documentElement.className = "dark";</script>
</head><body>
<h1>Native libraries</h1>
<p>The core of Orvelle is built with these {count} libraries, listed by licence.</p>
<table><tr><th>Licence</th><th>Libraries</th></tr>{overview}</table>
{sections}
</body></html>
"""


def write_html(entries, out):
    by_license = {}
    for entry in entries:
        by_license.setdefault(entry["license"], []).append(entry)
    overview = "".join(
        f'<tr><td><a href="#l{i}">{html.escape(name)}</a></td><td>{len(group)}</td></tr>'
        for i, (name, group) in enumerate(sorted(by_license.items()))
    )
    sections = []
    for i, (name, group) in enumerate(sorted(by_license.items())):
        parts = [f'<h2 id="l{i}">{html.escape(name)}</h2>',
                 "<p>Used by: " + ", ".join(html.escape(e["name"]) for e in group) + "</p>"]
        for entry in group:
            parts.append(f'<h3>{html.escape(entry["name"])} {html.escape(entry["version"])}</h3>')
            parts.append(f'<pre>{html.escape(entry["text"] or "(no copyright file installed)")}</pre>')
        sections.append("\n".join(parts))
    write_if_changed(out, PAGE.format(count=len(entries), overview=overview, sections="\n".join(sections)))


def write_if_changed(path, text):
    """Leaves an unchanged file as it is, so that the pages are not packed
    again and the program's assets not rebuilt after each change of code."""
    try:
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return
    except FileNotFoundError:
        pass
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def main():
    build_dir, target, out_html, out_json = sys.argv[1:5]
    entries = libraries(build_dir, target)
    os.makedirs(os.path.dirname(out_html), exist_ok=True)
    write_html(entries, out_html)
    write_if_changed(out_json, json.dumps([{k: e[k] for k in ("name", "version", "license", "packages")} for e in entries], indent=2))


if __name__ == "__main__":
    main()
