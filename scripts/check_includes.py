#!/usr/bin/env python3
"""Checks every quoted #include in src/, src-common/ and crdt/, and the
imports of web/src, against the dependency rule written in
docs/ARCHITECTURE.md, and names each include that breaks it.

Native rule: the rooms stand in numbered rows; a file may include its own
room and the rooms of lower rows, nothing in its own row or above. Every
source file must lie in a room of the rule. Pages rule: each listed folder
must not import the folders or packages named beside it."""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
RULE_FILE = ROOT / "docs" / "ARCHITECTURE.md"
NATIVE_TREES = ("src", "src-common", "crdt")
NATIVE_SUFFIXES = {".cpp", ".hpp", ".h", ".inc", ".ipp"}
# Where a quoted include is looked for after the including file's folder.
INCLUDE_ROOTS = ("src", "src-common/src", "src-common/wasm", "crdt/include", "crdt/src")
INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*"([^"]+)"', re.M)
WEB_SUFFIXES = {".ts", ".tsx", ".mts"}
IMPORT = re.compile(r'(?:\bfrom\s*|\bimport\s*\(?\s*)["\']([^"\']+)["\']')
BACKTICKED = re.compile(r"`([^`]+)`")


def section(text: str, title: str) -> list[str]:
    """The table rows (cells) of the section headed `title`."""
    match = re.search(rf"^#+ {re.escape(title)}\s*$(.*?)(?=^#|\Z)", text, re.M | re.S)
    if not match:
        raise SystemExit(f"{RULE_FILE.relative_to(ROOT)}: no section '{title}'")
    rows = []
    for line in match.group(1).splitlines():
        cells = [cell.strip() for cell in line.strip().strip("|").split("|")]
        if line.lstrip().startswith("|") and len(cells) >= 2 and not set(cells[0]) <= set("-: "):
            rows.append(cells)
    return rows[1:]  # without the header row


def native_rule(text: str) -> dict[str, int]:
    rooms = {}
    for cells in section(text, "Dependency rule"):
        if not cells[0].isdigit():
            continue
        for room in BACKTICKED.findall(cells[1]):
            rooms[room.rstrip("/")] = int(cells[0])
    return rooms


def pages_rule(text: str) -> dict[str, list[str]]:
    return {folder.rstrip("/"): BACKTICKED.findall(cells[1])
            for cells in section(text, "Dependency rule of the pages")
            for folder in BACKTICKED.findall(cells[0])}


def room_of(path: str, rooms: dict[str, int]) -> str | None:
    best = None
    for room in rooms:
        if (path == room or path.startswith(room + "/")) and (best is None or len(room) > len(best)):
            best = room
    return best


def resolve(including: pathlib.Path, name: str) -> str | None:
    for folder in (including.parent, *(ROOT / root for root in INCLUDE_ROOTS)):
        candidate = (folder / name).resolve()
        if candidate.is_file() and ROOT in candidate.parents:
            return candidate.relative_to(ROOT).as_posix()
    # Generated headers (the build's src/generated) live where their first folder says.
    first = name.split("/")[0]
    if "/" in name and (ROOT / "src" / first).is_dir():
        return f"src/{name}"
    return None


def check_native(rooms: dict[str, int]) -> list[str]:
    faults = []
    for tree in NATIVE_TREES:
        for path in sorted((ROOT / tree).rglob("*")):
            if path.suffix not in NATIVE_SUFFIXES or not path.is_file():
                continue
            source = path.relative_to(ROOT).as_posix()
            room = room_of(source, rooms)
            if room is None:
                faults.append(f"{source}: in no room of the dependency rule")
                continue
            text = path.read_text(encoding="utf-8", errors="replace")
            for match in INCLUDE.finditer(text):
                line = text.count("\n", 0, match.start()) + 1
                name = match.group(1)
                target = resolve(path, name)
                if target is None:
                    if "/" in name:
                        faults.append(f'{source}:{line}: #include "{name}" names no file of the tree')
                    continue  # a bare name generated beside its includer
                target_room = room_of(target, rooms)
                if target_room is None:
                    faults.append(f'{source}:{line}: #include "{name}" reaches {target}, in no room of the rule')
                elif target_room != room and rooms[target_room] >= rooms[room]:
                    faults.append(f'{source}:{line}: #include "{name}": {room} (row {rooms[room]}) '
                                  f'may not include {target_room} (row {rooms[target_room]})')
    return faults


def web_target(including: pathlib.Path, name: str) -> str:
    """The folder of web/src (or the package) an import reaches."""
    if name.startswith("."):
        target = (including.parent / name).resolve().relative_to(ROOT).as_posix()
        parts = target.split("/")
        return "/".join(parts[:3]) if parts[:2] == ["web", "src"] else target
    return name


def check_pages(rule: dict[str, list[str]]) -> list[str]:
    faults = []
    for folder, forbidden in rule.items():
        for path in sorted((ROOT / folder).rglob("*")):
            if path.suffix not in WEB_SUFFIXES or not path.is_file():
                continue
            source = path.relative_to(ROOT).as_posix()
            text = path.read_text(encoding="utf-8", errors="replace")
            for match in IMPORT.finditer(text):
                target = web_target(path, match.group(1))
                hit = next((f for f in forbidden if target == f or target.startswith(f + "/")), None)
                if hit:
                    line = text.count("\n", 0, match.start()) + 1
                    faults.append(f'{source}:{line}: imports "{match.group(1)}": {folder} may not import {hit}')
    return faults


def main() -> int:
    text = RULE_FILE.read_text(encoding="utf-8")
    faults = check_native(native_rule(text)) + check_pages(pages_rule(text))
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} include(s) break the dependency rule of docs/ARCHITECTURE.md", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
