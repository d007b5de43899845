// The script page of one show in headless Chromium, as an application
// window with a stand-in core: the core's replica of the show (real CRDT
// documents, built from web/src/replica/testing/standin_document_core.ts),
// the page's events, and plain answers for the rest of its commands.
import { readFileSync } from "node:fs";
import { join, resolve } from "node:path";
import { pathToFileURL } from "node:url";

import { importBundled } from "./node_bundle.mjs";
import { buildDir } from "./paths.mjs";
import { openAsAppWindow, standInEventBus } from "./standin_shell.mjs";

const wasmDir = resolve(process.env.ORVELLE_WASM_DIR ?? join(buildDir, "wasm-out"));

export const SCRIPT_PAGE = "/pages/orvelle/index.html";
export const SCRIPT_WINDOW = "Document:1-Pdf";

let bundled;

// The stand-in core's module, bundled once for node.
export function standinModule() {
  bundled ??= importBundled("src/replica/testing/standin_document_core.ts");
  return bundled;
}

export async function wasmFactory(name) {
  // Emscripten's node loader reads the CommonJS folder variable.
  globalThis.__dirname ??= wasmDir;
  const module = await import(pathToFileURL(join(wasmDir, `${name}.mjs`)).href);
  const wasmBinary = readFileSync(join(wasmDir, `${name}.wasm`));
  return async (options = {}) => {
    // Emscripten's loader makes every stray error of the process fatal; the test runner reports them instead.
    const before = new Set([...process.listeners("uncaughtException"), ...process.listeners("unhandledRejection")]);
    const loaded = await module.default({ ...options, wasmBinary });
    for (const event of ["uncaughtException", "unhandledRejection"]) {
      for (const listener of process.listeners(event)) if (!before.has(listener)) process.off(event, listener);
    }
    return loaded;
  };
}

// A range of the document's PDF as the core answers it, refusing what it refuses.
export function pdfRange(pdf, { offset, length }) {
  const size = pdf?.length ?? 0;
  if (size === 0) throw "The document has no PDF";
  if (!Number.isSafeInteger(offset) || !Number.isSafeInteger(length) || offset < 0 || length < 1 || offset + length > size) {
    throw `The range of ${length} bytes from ${offset} lies outside the PDF of ${size} bytes`;
  }
  return pdf.subarray(offset, offset + length);
}

// Answers of the commands a script page asks besides its show.
export function plainAnswers(fileName, pdf) {
  return {
    is_debug: () => false,
    get_theme_value: () => "light",
    get_pdf_content_theme_value: () => "light",
    get_collaboration_role_command: () => "none",
    get_document_pdf: () => ({ pdfData: pdf, fileName }),
    get_document_pdf_info: () => ({ byteLength: pdf?.length ?? 0, fileName }),
    get_document_pdf_range: (args) => pdfRange(pdf, args),
    mark_document_edited_command: () => null,
    log_frontend: () => null,
    report_error: () => null,
  };
}

// Commands with no answer of their own answer null, as a quiet core would.
export function withDefault(answers) {
  return new Proxy(answers, {
    get: (target, name) => (typeof name === "string" && !(name in target) ? () => null : target[name]),
  });
}

export const viewports = { wide: { width: 1400, height: 900 } };

// Opens the script page for `show` (a show file's "showFile") and `pdf` (bytes);
// resolves once the page shows the script with its cues' replica loaded.
// With `waitForScript` false it resolves as soon as the page is asked for.
// `commands` answers further commands of the test's own; the documents'
// snapshots are answered once `snapshotsAfter` settles (a core still busy).
export async function openScriptPage(
  suite,
  {
    show,
    pdf,
    fileName = "Storm.shw",
    theme = "light",
    viewport = viewports.wide,
    username = null,
    waitForScript = true,
    commands = {},
    snapshotsAfter = Promise.resolve(),
  },
) {
  // One script page at a time: an earlier page would keep syncing with the new core.
  await suite.scriptPage?.close();
  const { startStandinDocumentCore } = await standinModule();
  const core = await startStandinDocumentCore({
    crdt: await wasmFactory("orvelle_crdt_wasm"),
    common: await wasmFactory("orvelle_common_wasm"),
    show,
    username,
  });
  let page;
  const bus = standInEventBus(() => page);
  const answers = { ...plainAnswers(fileName, pdf), ...bus.commands, get_theme_value: () => theme, ...commands };
  for (const name of ["get_effective_username_command", "get_crdt_snapshot_command", "process_internal_crdt_event_command", "sync_crdt_vv_command"]) {
    answers[name] = (args) => core.answer(SCRIPT_WINDOW, name, args);
  }
  const snapshot = answers.get_crdt_snapshot_command;
  answers.get_crdt_snapshot_command = async (args) => {
    await snapshotsAfter;
    return snapshot(args);
  };
  suite.server.setCommands(withDefault(answers));
  core.onUpdate((event, payload) => void bus.send(event, payload).catch(() => undefined));
  page = await openAsAppWindow(suite.browser.context, `${suite.server.url}${SCRIPT_PAGE}`, { label: SCRIPT_WINDOW, viewport });
  suite.scriptPage = page;
  if (!waitForScript) return { page, core, bus };
  await page.waitForSelector("main[data-crdt-initialized='true']", { timeout: 20000 });
  await page.waitForSelector(".script-view[data-load-state='ready'] .pdfViewer .page canvas", { timeout: 20000 });
  return { page, core, bus };
}
