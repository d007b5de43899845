import { execFile } from "node:child_process";
import { mkdtempSync, readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { promisify } from "node:util";
import { beforeAll, describe, expect, it } from "vitest";

import { loadWasmModule, wasmModuleExists } from "../test-support/wasm";
import { cuesToCsvString, type CsvWriterOptions } from "./csv_export";
import { loadCommonModule, type CommonModule } from "./module";

interface CsvCase {
  name: string;
  cues: unknown[];
  categories: unknown[];
  visible: string[];
  options: CsvWriterOptions;
  csv?: string;
  errorPrefix?: string;
}

// The same table the native tests read.
const cases = (
  JSON.parse(readFileSync(resolve(__dirname, "../../../tests/cases/csv_export.json"), "utf8")) as { cases: CsvCase[] }
).cases;

const write = (c: CsvCase) => cuesToCsvString(c.cues, c.categories, c.visible, c.options);

const run = promisify(execFile);

// Python's csv module and LibreOffice's import of one CSV text. `evaluateFormulas`
// imports as a spreadsheet user opening the file would (formulas computed).
// Waited for, not run synchronously: a conversion can take a minute on a busy
// machine, and a worker blocked that long misses the test runner's calls.
async function readBack(csv: string, evaluateFormulas: boolean) {
  const dir = mkdtempSync(join(tmpdir(), "orvelle-csv-"));
  const file = join(dir, "cues.csv");
  writeFileSync(file, csv);
  // separator, quote, UTF-8, from line 1, …, evaluate formulas (token 13)
  const filter = `CSV:44,34,76,1,,1033,false,false,false,false,false,-1,${evaluateFormulas}`;
  await run(
    "soffice",
    [`-env:UserInstallation=file://${dir}/profile`, "--headless", `--infilter=${filter}`, "--convert-to", "fods", "--outdir", dir, file],
    { timeout: 120_000 },
  );
  const { stdout } = await run("python3", [resolve(__dirname, "csv_readback.py"), file, join(dir, "cues.fods")], { encoding: "utf8" });
  return JSON.parse(stdout) as { csv: string[][]; sheet: [string, string | null][][] };
}

// A spreadsheet keeps a cell's line breaks as line feeds.
const asSheetText = (rows: string[][]) => rows.map((row) => row.map((cell) => cell.replace(/\r\n?/g, "\n")));

describe.skipIf(!wasmModuleExists("orvelle_common_wasm"))("the CSV writer in the WebAssembly module", () => {
  beforeAll(async () => {
    await loadCommonModule(() => loadWasmModule<CommonModule>("orvelle_common_wasm"));
  });

  it.each(cases.map((c) => [c.name, c] as const))("%s", (_, c) => {
    if (c.errorPrefix !== undefined) {
      expect(() => write(c)).toThrow();
      try {
        write(c);
      } catch (error) {
        expect(String(error).startsWith(c.errorPrefix)).toBe(true);
      }
    } else {
      expect(write(c)).toBe(c.csv);
    }
  });

  const byName = (prefix: string) => cases.find((c) => c.name.startsWith(prefix))!;

  it("a standard table reads back as the same cells, with no formula, in Python and LibreOffice", async () => {
    const c = byName("every column of every cue");
    const { csv, sheet } = await readBack(write(c), true);
    expect(csv).toEqual([
      ["Cue Number", "Category", "Notes", "Description", "Page Number"],
      ["1", "Lighting", "Go, now", 'Say "hi", then go', "1"],
      ["2.5", "Sound, Effects", "", "'=SUM(A1:A3)", "2"],
      ["3", "Audio Visual", "'+1 dB", "line one\nline two", "3"],
      ["'-4", "Unknown", "'@home", "back\rslash", "12"],
    ]);
    expect(sheet.map((row) => row.map(([text]) => text))).toEqual(asSheetText(csv).map(trimEnd));
    expect(sheet.flat().filter(([, formula]) => formula !== null)).toEqual([]);
  }, 180_000);

  it("an Eos cue list reads back with its exact texts in Python and LibreOffice", async () => {
    const c = byName("Eos keeps the exact texts");
    const { csv, sheet } = await readBack(write(c), false);
    expect(csv[0]).toEqual(["START_TARGETS", "", "", "", "", ""]);
    expect(csv.slice(2, -1)).toEqual([
      ["1", "Cue", "12", "1", "Go, now", 'Say "hi", then go'],
      ["1", "Cue", "12", "2.5", "", "=SUM(A1:A3)"],
      ["1", "Cue", "12", "3", "+1 dB", "line one\nline two"],
      ["1", "Cue", "12", "-4", "@home", "back\rslash"],
    ]);
    expect(csv.at(-1)).toEqual(["END_TARGETS", "", "", "", "", ""]);
    expect(sheet.map((row) => row.map(([text]) => text))).toEqual(asSheetText(csv).map(trimEnd));
  }, 180_000);
});

function trimEnd(row: string[]): string[] {
  const out = [...row];
  while (out.length > 0 && out.at(-1) === "") out.pop();
  return out;
}
