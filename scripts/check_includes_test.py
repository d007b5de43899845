#!/usr/bin/env python3
"""Runs check_includes.py on small trees of its own, each with the rule
written as docs/ARCHITECTURE.md writes it, and reads what it refuses."""
import pathlib
import subprocess
import sys
import tempfile
import unittest

CHECKER = pathlib.Path(__file__).resolve().parent / "check_includes.py"

RULE = """# Architecture

## Dependency rule

| row | rooms |
|---|---|
| 2 | `src/state` |
| 1 | `src/util` |

## Dependency rule of the pages

| row | rooms |
|---|---|
| 3 | `web/src/page` |
| 2 | `web/src/model`, `web/src/chrome` |
| 1 | `web/src/bridge` |

| room | must not import the packages |
|---|---|
| `web/src/model` | `react` |

## Build
"""

# Files every tree starts with: a page on a model and the bridge, no fault.
BASE = {
    "src/util/text.hpp": "#pragma once\n",
    "src/state/store.cpp": '#include "util/text.hpp"\n',
    "web/src/bridge/invoke.ts": "export const invoke = 1;\n",
    "web/src/model/show.ts": 'import { invoke } from "../bridge/invoke";\nexport const show = invoke;\n',
    "web/src/page/main.tsx": 'import { show } from "../model/show";\nimport "./page.css";\n',
    "web/src/page/page.css": "body {}\n",
}

# name, files added or replaced, a text every refusal must show (None: accepted)
CASES = [
    ("the base tree", {}, None),
    ("an import from a lower row", {"web/src/chrome/bar.tsx": 'import { invoke } from "../bridge";\n',
                                    "web/src/bridge/index.ts": 'export * from "./invoke";\n'}, None),
    ("a test importing any room", {"web/src/bridge/invoke.test.ts": 'import { show } from "../model/show";\n',
                                   "web/src/test-support/fake.ts": 'import { show } from "../page/main";\n'}, None),
    ("a declaration outside every room", {"web/src/vite-env.d.ts": "/// <reference types=\"vite/client\" />\n"}, None),
    ("two files of one room importing each other",
     {"web/src/bridge/invoke.ts": 'import { other } from "./other";\nexport const invoke = other;\n',
      "web/src/bridge/other.ts": 'import type { invoke } from "./invoke";\nexport const other = 1;\n'},
     "circle of imports: web/src/bridge/invoke.ts:1 -> web/src/bridge/other.ts:1 -> web/src/bridge/invoke.ts"),
    ("a circle through a folder's index",
     {"web/src/model/show.ts": 'export { cue } from "./cues";\nexport const show = 1;\n',
      "web/src/model/cues/index.ts": 'export { cue } from "./cue";\n',
      "web/src/model/cues/cue.ts": 'import { show } from "../show";\nexport const cue = show;\n'},
     "circle of imports: web/src/model/cues/cue.ts:1 -> web/src/model/show.ts:1 -> web/src/model/cues/index.ts:1"),
    ("an import from the same row", {"web/src/chrome/bar.tsx": 'import { show } from "../model/show";\n'},
     "web/src/chrome/bar.tsx:1: imports \"../model/show\": web/src/chrome (row 2) may not import web/src/model (row 2)"),
    ("an import running back up", {"web/src/bridge/shown.ts": 'export { show } from "../model/show";\n'},
     "web/src/bridge/shown.ts:1: imports \"../model/show\": web/src/bridge (row 1) may not import web/src/model (row 2)"),
    ("a barred package", {"web/src/model/view.ts": 'import { useState } from "react";\n'},
     'web/src/model/view.ts:1: imports "react": web/src/model may not import react'),
    ("a page file in no room", {"web/src/stray/thing.ts": "export const x = 1;\n"},
     "web/src/stray/thing.ts: in no room of the pages' dependency rule"),
    ("a native include climbing up", {"src/util/text.hpp": '#pragma once\n#include "state/store.hpp"\n',
                                      "src/state/store.hpp": "#pragma once\n"},
     '#include "state/store.hpp": src/util (row 1) may not include src/state (row 2)'),
]


def check(files: dict[str, str]) -> subprocess.CompletedProcess:
    with tempfile.TemporaryDirectory() as folder:
        root = pathlib.Path(folder)
        for name, text in {"docs/ARCHITECTURE.md": RULE, **BASE, **files}.items():
            (root / name).parent.mkdir(parents=True, exist_ok=True)
            (root / name).write_text(text, encoding="utf-8")
        return subprocess.run([sys.executable, str(CHECKER), str(root)], capture_output=True, text=True)


class CheckIncludesTest(unittest.TestCase):
    def test_cases(self) -> None:
        for name, files, refusal in CASES:
            with self.subTest(name):
                result = check(files)
                if refusal is None:
                    self.assertEqual((result.returncode, result.stdout), (0, ""))
                else:
                    self.assertEqual(result.returncode, 1, result.stdout)
                    self.assertIn(refusal, result.stdout)
                    self.assertEqual(len(result.stdout.splitlines()), 1, result.stdout)

    def test_the_checkout_keeps_the_rule(self) -> None:
        result = subprocess.run([sys.executable, str(CHECKER)], capture_output=True, text=True)
        self.assertEqual((result.returncode, result.stdout), (0, ""))


if __name__ == "__main__":
    unittest.main()
