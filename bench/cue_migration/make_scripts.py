#!/usr/bin/env python3
"""Generates the cue-migration benchmark's scripts: a play of about 100
pages set in Courier, revised versions of it, and a few hundred cues placed
on known words of the original, with where every word lands in every
version (the ground truth the scores are taken against).

    make_scripts.py OUT_DIR [--pages N] [--cues N] [--seed N]

Writes OUT_DIR/<version>.pdf, OUT_DIR/cues.json (the cues as the migration
takes them) and OUT_DIR/manifest.json."""
import argparse
import json
import pathlib
import random
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "scripts"))
from script_pdf import COURIER_ADVANCE, ScriptPdf, TextRun  # noqa: E402

SYLLABLES = ("ka lo mer tin sa ve ron da li port el us an ter mo gar fi ne so bel ath ing "
             "or ca pri den wil hal ost em ra tho ver un qua les mir").split()
CHARACTERS = ("HAMLET", "OPHELIA", "HORATIO", "GERTRUDE", "CLAUDIUS", "LAERTES", "POLONIUS", "OSRIC")


class Words:
    """Every word of every version gets an id; the ground truth is by id."""

    def __init__(self):
        self.texts = []

    def add(self, text):
        self.texts.append(text)
        return len(self.texts) - 1


def pseudo_word(rng):
    word = "".join(rng.choice(SYLLABLES) for _ in range(rng.choice((1, 1, 2, 2, 2, 3))))
    return word.capitalize() if rng.random() < 0.08 else word


def sentence(rng, words):
    ids = [words.add(pseudo_word(rng)) for _ in range(rng.randint(4, 14))]
    words.texts[ids[0]] = words.texts[ids[0]].capitalize()
    words.texts[ids[-1]] += rng.choice((".", ".", ".", "?", "!", ","))
    return ids


# A block is one paragraph of the script: (kind, word ids).
def speech(rng, words):
    name = [words.add(rng.choice(CHARACTERS) + ".")]
    body = [i for _ in range(rng.randint(1, 4)) for i in sentence(rng, words)]
    return [("name", name), ("dialogue", body)]


def direction(rng, words):
    ids = sentence(rng, words)
    words.texts[ids[0]] = "(" + words.texts[ids[0]]
    words.texts[ids[-1]] = words.texts[ids[-1]].rstrip(".?!,") + ".)"
    return [("direction", ids)]


def scene(rng, words, act, number, speeches):
    blocks = [("heading", [words.add(t) for t in f"ACT {act}, SCENE {number}.".split()])]
    blocks += direction(rng, words)
    for _ in range(speeches):
        blocks += speech(rng, words)
        if rng.random() < 0.15:
            blocks += direction(rng, words)
    return blocks


class Style:
    """Page size, font size, leading and the left edge and width (in
    characters) of each kind of paragraph."""

    def __init__(self, width, height, size, leading, margin, columns):
        self.width, self.height, self.size, self.leading, self.margin = width, height, size, leading, margin
        self.advance = COURIER_ADVANCE * size
        self.columns = columns  # dialogue width in characters

    def indent(self, kind):
        # In characters from the margin, and the paragraph's width.
        return {"heading": (0, self.columns), "name": (20, 20), "dialogue": (0, self.columns),
                "direction": (10, self.columns - 10)}[kind]


def wrap(word_ids, texts, width):
    lines, line, used = [], [], 0
    for i in word_ids:
        length = len(texts[i])
        if line and used + 1 + length > width:
            lines.append(line)
            line, used = [], 0
        used += (1 if line else 0) + length
        line.append(i)
    if line:
        lines.append(line)
    return lines


def lay_out(blocks, texts, style):
    """Lines with their page, baseline and words as [id, x0, x1]."""
    lines = []
    top = style.height - style.margin
    per_page = int((style.height - 2 * style.margin) // style.leading)
    row, page = 0, 1

    def place(words, indent):
        nonlocal row, page
        if row >= per_page:
            row, page = 0, page + 1
        baseline = top - style.leading * row - style.size
        x = style.margin + indent * style.advance
        placed = []
        for i in words:
            x1 = x + len(texts[i]) * style.advance
            placed.append([i, round(x, 3), round(x1, 3)])
            x = x1 + style.advance
        lines.append({"page": page, "baseline": round(baseline, 3), "words": placed})
        row += 1

    for k, (kind, ids) in enumerate(blocks):
        if kind in ("heading", "name", "direction") and k > 0 and row > 0:
            row += 1  # a blank line before
        indent, width = style.indent(kind)
        for words in wrap(ids, texts, width):
            place(words, indent)
    return lines, page


def write_pdf(path, lines, pages, texts, style):
    pdf = ScriptPdf()
    by_page = [[] for _ in range(pages)]
    for line in lines:
        for i, x0, _ in line["words"]:
            by_page[line["page"] - 1].append(TextRun(x0, line["baseline"], style.size, texts[i]))
    for runs in by_page:
        pdf.add_page(runs, width=style.width, height=style.height)
    path.write_bytes(pdf.to_bytes())


def build_play(rng, words, style, pages):
    """Scenes of speeches until the play fills `pages` pages."""
    blocks, act, number = [], 1, 1
    while True:
        candidate = blocks + scene(rng, words, act, number, rng.randint(25, 40))
        _, count = lay_out(candidate, words.texts, style)
        if count > pages and blocks:
            # Fill the rest with speeches of a last scene.
            while True:
                more = candidate[:len(blocks)] + scene(rng, words, act, number, 1)
                extra = blocks + more[len(blocks):]
                _, count = lay_out(extra, words.texts, style)
                if count > pages:
                    return blocks
                blocks = extra
        blocks = candidate
        number += 1
        if number > 5:
            act, number = act + 1, 1


def scene_starts(blocks):
    return [k for k, (kind, _) in enumerate(blocks) if kind == "heading"]


def cut_scene(blocks):
    starts = scene_starts(blocks) + [len(blocks)]
    middle = len(starts) // 2
    return blocks[:starts[middle]] + blocks[starts[middle + 1]:]


def insert_lines(rng, blocks, words, count):
    out = list(blocks)
    for _ in range(count):
        at = rng.randrange(1, len(out))
        while out[at][0] not in ("name", "direction", "heading"):
            at -= 1
        out[at:at] = speech(rng, words)
    return out


def fix_typos(rng, blocks, words, count):
    """Changes one letter in `count` words of dialogue (new ids: the old
    word is gone, its corrected form takes its place)."""
    out = [(kind, list(ids)) for kind, ids in blocks]
    dialogue = [(b, k) for b, (kind, ids) in enumerate(out) if kind == "dialogue" for k in range(len(ids))]
    fixed = {}
    for b, k in rng.sample(dialogue, count):
        old = out[b][1][k]
        text = words.texts[old]
        letters = [p for p, ch in enumerate(text) if ch.isalpha()]
        p = rng.choice(letters)
        new_text = text[:p] + ("e" if text[p] != "e" else "a") + text[p + 1:]
        out[b][1][k] = words.add(new_text)
        fixed[out[b][1][k]] = old
    return out, fixed


def place_cues(rng, blocks, lines, texts, style, count):
    """Cues on words of dialogue and directions, spread over the script: about
    three in five point an arrow at their word from the margin, the others sit
    in the margin beside their word's line."""
    eligible = [line for line in lines if len(line["words"]) >= 3 and line["words"][0][1] <= style.margin + 10 * style.advance + 1]
    step = len(eligible) / count
    cues = []
    for n in range(count):
        line = eligible[int(n * step + rng.random() * step * 0.8)]
        word, x0, x1 = rng.choice(line["words"])
        y = round(line["baseline"] + 0.3 * style.size, 3)
        cue = {"id": f"cue-{n + 1}", "cueNumber": str(n + 1), "cuePosition": {"x": 36, "y": y, "page": line["page"]}}
        kind = "arrow" if rng.random() < 0.6 else "margin"
        if kind == "arrow":
            cue["pagePosition"] = {"x": round(x0 + 0.3 * (x1 - x0), 3), "y": y, "page": line["page"]}
        cues.append((cue, {"word": word, "kind": kind}))
    return cues


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("out", type=pathlib.Path)
    parser.add_argument("--pages", type=int, default=100)
    parser.add_argument("--cues", type=int, default=300)
    parser.add_argument("--seed", type=int, default=26)
    parser.add_argument("--versions", default="scene_cut,lines_inserted,typo_fixes,reflow_pages,reflow_rewrapped,combined")
    args = parser.parse_args()
    rng = random.Random(args.seed)
    args.out.mkdir(parents=True, exist_ok=True)

    words = Words()
    letter = Style(612, 792, 12, 14, 72, 65)
    base = build_play(rng, words, letter, args.pages)

    # Same characters per line on A4 in 11 point: the breaks stay, the pages move.
    a4_same_breaks = Style(595, 842, 11, 13, 83, 65)
    # A4 in 11 point with one-inch margins: every paragraph wraps anew.
    a4_rewrapped = Style(595, 842, 11, 13, 72, 68)
    typo_blocks, typo_map = fix_typos(rng, base, words, min(60, args.pages))
    # Made only when asked for (a short play has a single scene to cut).
    revisions = {
        "scene_cut": lambda: (cut_scene(base), letter, {}),
        "lines_inserted": lambda: (insert_lines(rng, base, words, 30), letter, {}),
        "typo_fixes": lambda: (typo_blocks, letter, typo_map),
        "reflow_pages": lambda: (base, a4_same_breaks, {}),
        "reflow_rewrapped": lambda: (base, a4_rewrapped, {}),
        "combined": lambda: (insert_lines(rng, cut_scene(typo_blocks), words, 30), a4_same_breaks, typo_map),
    }
    chosen = [v for v in args.versions.split(",") if v]

    manifest = {"versions": {}, "cues": []}
    for name, (blocks, style, renamed) in [("original", (base, letter, {}))] + [(v, revisions[v]()) for v in chosen]:
        lines, pages = lay_out(blocks, words.texts, style)
        write_pdf(args.out / f"{name}.pdf", lines, pages, words.texts, style)
        manifest["versions"][name] = {"pdf": f"{name}.pdf", "pages": pages, "fontSize": style.size, "lines": lines,
                                      "renamed": {str(k): v for k, v in renamed.items()}}
    original_lines = manifest["versions"]["original"]["lines"]
    cues = place_cues(rng, base, original_lines, words.texts, letter, args.cues)
    (args.out / "cues.json").write_text(json.dumps([cue for cue, _ in cues]))
    manifest["cues"] = [truth for _, truth in cues]
    manifest["texts"] = words.texts
    (args.out / "manifest.json").write_text(json.dumps(manifest))
    summary = ", ".join(f"{v} {manifest['versions'][v]['pages']} pages" for v in manifest["versions"])
    print(f"make_scripts: {len(cues)} cues; {summary}")


if __name__ == "__main__":
    main()
