#!/usr/bin/env python3
"""Scores the migrated cues against the generator's ground truth and prints
the benchmark's table.

    score.py DIR NATIVE_TIMINGS [WASM_TIMINGS]

A cue's mark is its destination point when it has one (else its own
position). It is on its word when that point lies inside the word's box in
the revised script; on its line when, of the lines on the point's page, the
nearest (by baseline) is the word's line; one line off when that nearest line
is the line just before or after it. Cues whose word the revision removed
are counted apart."""
import json
import pathlib
import sys


def load_lines(path):
    return [json.loads(line) for line in pathlib.Path(path).read_text().splitlines() if line.strip()]


def index_version(version):
    where = {}
    for n, line in enumerate(version["lines"]):
        for word, x0, x1 in line["words"]:
            where[word] = (n, x0, x1)
    by_page = {}
    for n, line in enumerate(version["lines"]):
        by_page.setdefault(line["page"], []).append(n)
    return where, by_page


def nearest_line(version, by_page, mark):
    size = version["fontSize"]
    candidates = by_page.get(mark["page"], [])
    if not candidates:
        return None
    return min(candidates, key=lambda n: abs(mark["y"] - (version["lines"][n]["baseline"] + 0.3 * size)))


def score(manifest, name, report):
    version = manifest["versions"][name]
    where, by_page = index_version(version)
    replaced = {int(old): int(new) for new, old in version["renamed"].items()}
    counts = {"cues": 0, "removed": 0, "arrows": 0, "word": 0, "line": 0, "one_off": 0, "far": 0, "none": 0}
    for truth, cue in zip(manifest["cues"], report["cues"]):
        word = replaced.get(truth["word"], truth["word"])
        if word not in where:
            counts["removed"] += 1
            continue
        counts["cues"] += 1
        target, x0, x1 = where[word]
        arrow = truth["kind"] == "arrow"
        mark = cue["pagePosition"] if arrow and cue["pagePosition"] else cue["cuePosition"]
        if mark is None:
            counts["none"] += 1
            continue
        line = version["lines"][target]
        if arrow:
            counts["arrows"] += 1
            size = version["fontSize"]
            on_word = (cue["pagePosition"] is not None and mark["page"] == line["page"] and x0 - 1 <= mark["x"] <= x1 + 1
                       and abs(mark["y"] - (line["baseline"] + 0.3 * size)) <= 0.5 * size)
            counts["word"] += on_word
        found = nearest_line(version, by_page, mark)
        if found == target:
            counts["line"] += 1
        elif found is not None and abs(found - target) == 1:
            counts["one_off"] += 1
        else:
            counts["far"] += 1
    return counts


def percent(part, whole):
    return f"{100.0 * part / whole:5.1f}%" if whole else "    -"


def main():
    directory = pathlib.Path(sys.argv[1])
    native = {t["version"]: t for t in load_lines(sys.argv[2])}
    wasm = {t["version"]: t for t in load_lines(sys.argv[3])} if len(sys.argv) > 3 else {}
    manifest = json.loads((directory / "manifest.json").read_text())
    print(f"{len(manifest['cues'])} cues on the original's {manifest['versions']['original']['pages']} pages")
    print("revision           pages  cues  on word  on line  1 line off  >1 line off  none  removed"
          "  native ms/page  (extract+align+match)  WASM ms/page  native entry ms/page  same bytes")
    failures = 0
    for name, timing in native.items():
        answer = json.loads((directory / "out" / f"{name}.answer.json").read_text())
        c = score(manifest, name, answer["ok"])
        pages = timing["newPages"]
        total = timing["extractOldMs"] + timing["extractNewMs"] + timing["alignMs"] + timing["matchMs"]
        w = wasm.get(name, {})
        wasm_cell = f"{w['wasmJsonEntryMs'] / pages:12.2f}" if w else "           -"
        same = ("yes" if w.get("sameAsNative") else "NO") if w else "-"
        failures += same == "NO"
        print(f"{name:18} {pages:5}  {c['cues']:4}  {percent(c['word'], c['arrows']):>7}  {percent(c['line'], c['cues']):>7}"
              f"  {percent(c['one_off'], c['cues']):>10}  {percent(c['far'], c['cues']):>11}  {percent(c['none'], c['cues']):>4}"
              f"  {c['removed']:7}  {total / pages:14.2f}  ({timing['extractOldMs'] + timing['extractNewMs']:.0f}+"
              f"{timing['alignMs']:.0f}+{timing['matchMs']:.0f} ms){'':7}  {wasm_cell}  {timing['jsonEntryMs'] / pages:20.2f}"
              f"  {same}")
    for name, timing in native.items():
        print(f"{name}: {timing['oldLines']} and {timing['newLines']} text lines aligned in {timing['alignMs'] / 1000:.2f} s,"
              f" {percent(timing['matchedLines'], timing['oldLines']).strip()} of the old lines matched;"
              f" {timing['placedByText']} of {len(manifest['cues'])} cues placed by their text alone;"
              f" peak memory of the native run {timing['peakMemoryMiB']} MiB")
    print("on word: of the cues with an arrow, the share whose arrow lands in its word's box; the other shares are of"
          " all cues whose word is still in the script")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
