#!/usr/bin/env python3
"""Checks every quoted #include in src/, src-common/ and crdt/, and the
imports of web/src, against the dependency rule written in
docs/ARCHITECTURE.md, and names each include that breaks it.

Both rules: the rooms stand in numbered rows; a file may include (import)
its own room and the rooms of lower rows, nothing in its own row or above.
Every source file must lie in a room of the rule. In the pages, no files may
import each other in a circle, inside one room or across rooms; a room may
also be barred from packages, and tests may import any room.

Usage: check_includes.py [ROOT] (the checkout by default)."""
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


def pages_rule(text: str) -> tuple[dict[str, int], dict[str, list[str]]]:
    """The pages' rooms by row, and the packages a room must not import."""
    rows, banned = {}, {}
    for cells in section(text, "Dependency rule of the pages"):
        if cells[0].isdigit():
            for room in BACKTICKED.findall(cells[1]):
                rows[room.rstrip("/")] = int(cells[0])
        elif BACKTICKED.fullmatch(cells[0]):
            banned[cells[0].strip("`").rstrip("/")] = BACKTICKED.findall(cells[1])
    return rows, banned


def is_declaration(path: pathlib.Path) -> bool:
    return path.name.endswith((".d.ts", ".d.mts"))


def is_test(source: str) -> bool:
    return ".test." in source.rsplit("/", 1)[-1] or source.startswith("web/src/test-support/")


def web_file(including: pathlib.Path, name: str) -> str | None:
    """The file of the tree a relative import names, as the bundler finds it."""
    base = (including.parent / name).resolve()
    for candidate in (base, *(base.with_name(base.name + s) for s in sorted(WEB_SUFFIXES)),
                      *(base / f"index{s}" for s in sorted(WEB_SUFFIXES))):
        if candidate.is_file() and ROOT in candidate.parents:
            return candidate.relative_to(ROOT).as_posix()
    return None


def web_imports(path: pathlib.Path) -> list[tuple[int, str, str | None]]:
    """Each import of a page file: its line, what it names, and the file it reaches."""
    text = path.read_text(encoding="utf-8", errors="replace")
    found = []
    for match in IMPORT.finditer(text):
        name = match.group(1)
        target = web_file(path, name) if name.startswith(".") else None
        found.append((text.count("\n", 0, match.start()) + 1, name, target))
    return found


def find_circles(edges: dict[str, dict[str, int]]) -> list[list[str]]:
    """Every set of files that import each other in a loop, each as one loop
    through all of its files' imports (Tarjan's strongly connected components)."""
    index, low, stack, on_stack, circles = {}, {}, [], set(), []
    for start in sorted(edges):
        if start in index:
            continue
        work = [(start, iter(sorted(edges[start])))]
        index[start] = low[start] = len(index)
        stack.append(start)
        on_stack.add(start)
        while work:
            node, targets = work[-1]
            target = next(targets, None)
            if target is not None:
                if target not in index:
                    index[target] = low[target] = len(index)
                    stack.append(target)
                    on_stack.add(target)
                    work.append((target, iter(sorted(edges.get(target, {})))))
                elif target in on_stack:
                    low[node] = min(low[node], index[target])
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                members = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    members.append(member)
                    if member == node:
                        break
                if len(members) > 1 or node in edges.get(node, {}):
                    circles.append(sorted(members))
    return circles


def loop_through(members: list[str], edges: dict[str, dict[str, int]]) -> list[str]:
    """One loop of imports from the first member back to it, inside `members`."""
    inside = set(members)
    start = members[0]
    previous = {start: None}
    queue = [start]
    while queue:
        node = queue.pop(0)
        for target in sorted(edges.get(node, {})):
            if target == start:
                loop = [node]
                while previous[loop[-1]] is not None:
                    loop.append(previous[loop[-1]])
                return [*reversed(loop), start]
            if target in inside and target not in previous:
                previous[target] = node
                queue.append(target)
    return [start, start]


def check_pages(rows: dict[str, int], banned: dict[str, list[str]]) -> list[str]:
    faults = []
    edges: dict[str, dict[str, int]] = {}
    for path in sorted((ROOT / "web" / "src").rglob("*")):
        if path.suffix not in WEB_SUFFIXES or not path.is_file() or is_declaration(path):
            continue
        source = path.relative_to(ROOT).as_posix()
        room = room_of(source, rows)
        test = is_test(source)
        if room is None and not test:
            faults.append(f"{source}: in no room of the pages' dependency rule")
        edges[source] = {}
        for line, name, target in web_imports(path):
            ban = next((b for b in banned.get(room, []) if name == b or name.startswith(b + "/")), None)
            if ban:
                faults.append(f'{source}:{line}: imports "{name}": {room} may not import {ban}')
            if target is None:
                continue
            edges[source].setdefault(target, line)
            target_room = room_of(target, rows)
            if test or room is None or target_room is None or target_room == room:
                continue
            if rows[target_room] >= rows[room]:
                faults.append(f'{source}:{line}: imports "{name}": {room} (row {rows[room]}) '
                              f'may not import {target_room} (row {rows[target_room]})')
    for members in find_circles(edges):
        loop = loop_through(members, edges)
        steps = " -> ".join(f"{a}:{edges[a][b]}" for a, b in zip(loop, loop[1:]))
        others = f" (of {len(members)} files that import each other: {', '.join(members)})" if len(members) > len(loop) - 1 else ""
        faults.append(f"circle of imports: {steps} -> {loop[0]}{others}")
    return faults


def main(argv: list[str]) -> int:
    global ROOT, RULE_FILE
    if len(argv) > 1:
        ROOT = pathlib.Path(argv[1]).resolve()
        RULE_FILE = ROOT / "docs" / "ARCHITECTURE.md"
    text = RULE_FILE.read_text(encoding="utf-8")
    faults = check_native(native_rule(text)) + check_pages(*pages_rule(text))
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} fault(s) against the dependency rule of docs/ARCHITECTURE.md", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
