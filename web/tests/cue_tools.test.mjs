// The script window's dialogs for whole runs of cues, in headless Chromium
// with a stand-in core whose replica shows what reached the core: merging
// another show file, renumbering, the file summary, and pasting cues whose
// category or timer this show lacks.
import assert from "node:assert/strict";
import { describe, it } from "node:test";

import { pagesPerSuite, pollUntil } from "./support/app_suite.mjs";
import { SCRIPT_WINDOW, openScriptPage } from "./support/document_page.mjs";
import { textScriptPdf } from "./support/script_pdf.mjs";
import { CUE_IDS, LX, SX, scriptShow } from "./support/script_show.mjs";

const VIDEO = "0190ffff-0000-7000-8000-0000000000a1";
const THEIR_LX = "0190ffff-0000-7000-8000-0000000000a2";
const THEIR_CUES = { video1: "0190ffff-0000-7000-8000-0000000000b1", lx9: "0190ffff-0000-7000-8000-0000000000b2" };

// Another show: Lighting (its number 2 clashes with ours) and a new Video
// category whose cue points at the incoming Lighting cue.
function incomingShow() {
  const show = scriptShow();
  show.cueCategories = [
    { ...show.cueCategories.find((category) => category.id === LX), id: THEIR_LX, color: "#ff8800" },
    { ...show.cueCategories.find((category) => category.id === LX), id: VIDEO, fullName: "Video", shortHand: "VID", color: "#00aa55" },
  ];
  const template = show.cues[0];
  show.cues = [
    { ...template, id: THEIR_CUES.lx9, cueCategory: THEIR_LX, cueNumber: "2", cueNotes: "Incoming", cueDestination: null, cuePosition: { x: 40, y: 600, page: 1 } },
    { ...template, id: THEIR_CUES.video1, cueCategory: VIDEO, cueNumber: "1", cueNotes: "Screen", cueDestination: { cueId: THEIR_CUES.lx9 }, cuePosition: { x: 40, y: 300, page: 2 } },
  ];
  show.settings.timers = [{ ...show.settings.timers[0], id: "0190ffff-0000-7000-8000-0000000000c1", name: "Act 2", color: "#123456" }];
  return show;
}

const cuesOf = (show, category) => show.cues.filter((cue) => cue.cueCategory === category);
const editSelection = (core) => Object.values(core.session().selectedCuesEditByUsername ?? {}).flat();

async function paste(page, text) {
  await page.evaluate((t) => {
    const data = new DataTransfer();
    data.setData("text/plain", t);
    document.dispatchEvent(new ClipboardEvent("paste", { clipboardData: data, bubbles: true, cancelable: true }));
  }, text);
}

describe("the script window's cue tools", () => {
  const suite = pagesPerSuite({});
  const picked = { answer: null };
  const open = async () =>
    openScriptPage(suite, {
      show: scriptShow({ zoom: 0.75 }),
      pdf: new Uint8Array(await textScriptPdf()),
      commands: { prepare_merge_shw_file: () => picked.answer },
    });
  const dialog = (page) => page.locator(".fullscreen-modal");

  it("merging another show: a conflicting category overwritten, a new one added with its linked cue following the merged ids", async () => {
    const { page, bus, core } = await open();
    picked.answer = { showFile: incomingShow() };
    await bus.send("MergeShowFile", null, SCRIPT_WINDOW);
    await dialog(page).getByText("Drop a show file here or click to choose a file").waitFor();
    assert.equal(await dialog(page).getByRole("button", { name: "Merge", exact: true }).isDisabled(), true);
    await dialog(page).getByText("Drop a show file here or click to choose a file").click();

    const categories = dialog(page).getByRole("region", { name: "Merge Cue Categories:" });
    await categories.getByText("Video").waitFor();
    // No category is chosen at first; the timer is, as new.
    assert.deepEqual(await categories.locator("input[type=checkbox]").evaluateAll((boxes) => boxes.map((box) => box.checked)), [false, false]);
    const timers = dialog(page).getByRole("region", { name: "Merge Timers" });
    assert.equal(await timers.locator(".merge-status").getAttribute("data-status"), "new");

    await categories.getByRole("button", { name: "All" }).click();
    const lighting = categories.locator(".merge-row", { hasText: "Lighting" });
    assert.equal(await lighting.locator(".merge-status").getAttribute("data-status"), "conflict");
    assert.equal(await lighting.locator("select").inputValue(), "favorIncoming");
    assert.equal(await categories.locator(".merge-row", { hasText: "Video" }).locator("select").isDisabled(), true);
    await lighting.locator("select").selectOption("overwrite");
    await dialog(page).getByRole("button", { name: "Merge", exact: true }).click();

    await pollUntil(() => core.show().cueCategories.some((category) => category.fullName === "Video"), "the merge never reached the core");
    const show = core.show();
    const lx = cuesOf(show, LX);
    assert.deepEqual(lx.map((cue) => [cue.cueNumber, cue.cueNotes]), [["2", "Incoming"]], "overwrite leaves only the incoming Lighting cues");
    assert.equal(show.cueCategories.find((category) => category.id === LX).color, "#ff8800");
    const video = show.cueCategories.find((category) => category.fullName === "Video");
    assert.notEqual(video.id, VIDEO, "the incoming id is never reused");
    const [screen] = cuesOf(show, video.id);
    assert.deepEqual(screen.cueDestination, { cueId: lx[0].id }, "the link follows its target to the merged cue");
    assert.ok(show.settings.timers.some((timer) => timer.name === "Act 2"));
    assert.equal(await dialog(page).count(), 0);
  });

  it("a merge of nothing but display settings changes only the scales", async () => {
    const { page, bus, core } = await open();
    const incoming = incomingShow();
    incoming.settings.cueScale = 1.5;
    incoming.settings.cueDestinationScale = 0.5;
    picked.answer = { showFile: incoming };
    const before = core.show();
    await bus.send("MergeShowFile", null, SCRIPT_WINDOW);
    await dialog(page).getByText("Drop a show file here or click to choose a file").click();
    await dialog(page).getByRole("button", { name: "None" }).nth(1).click();
    await dialog(page).getByRole("button", { name: "None" }).nth(2).click();
    assert.equal(await dialog(page).getByRole("button", { name: "Merge", exact: true }).isDisabled(), true);
    await dialog(page).getByText("Display settings").click();
    await dialog(page).getByRole("button", { name: "Merge", exact: true }).click();
    await pollUntil(() => core.show().settings.cueScale === 1.5, "the scales never changed");
    const after = core.show();
    assert.equal(after.settings.cueDestinationScale, 0.5);
    assert.deepEqual(after.cues.map((cue) => cue.id).sort(), before.cues.map((cue) => cue.id).sort());
    assert.deepEqual(after.settings.timers, before.settings.timers);
  });

  it("renumbering a category counts up in decimal steps without binary tails", async () => {
    const { page, bus, core } = await open();
    await bus.send("OpenRenumberCuesInCategory", LX, SCRIPT_WINDOW);
    await dialog(page).getByText("Renumber 3 Cues in 'Lighting'").waitFor();
    const start = dialog(page).getByLabel("Starting Number");
    assert.equal(await start.inputValue(), "1");
    await start.fill("1.1");
    await dialog(page).getByLabel("Increment").fill("0.1");
    await page.keyboard.press("Enter");
    await pollUntil(() => cuesOf(core.show(), LX).map((cue) => cue.cueNumber).join() === "1.1,1.2,1.3", "the cues were not renumbered");
    assert.equal(await dialog(page).count(), 0);
  });

  it("renumbering the selection: a notice without one, then the selected cues in cue order", async () => {
    const { page, bus, core } = await open();
    await bus.send("OpenRenumberCues", null, SCRIPT_WINDOW);
    await page.getByText("No cues selected. Select the cues that you want to renumber first").waitFor();
    assert.equal(await dialog(page).count(), 0);

    await bus.send("SelectAll", null, SCRIPT_WINDOW);
    await pollUntil(() => editSelection(core).length === 5, "the cues were never selected");
    await bus.send("OpenRenumberCues", null, SCRIPT_WINDOW);
    await dialog(page).getByText("Renumber 5 Selected Cues").waitFor();
    await dialog(page).getByLabel("Starting Number").fill("101");
    await dialog(page).getByRole("button", { name: "Renumber" }).click();
    const order = [CUE_IDS.lx1, CUE_IDS.sx1, CUE_IDS.lx2, CUE_IDS.sx2, CUE_IDS.lx3];
    const numbers = () => order.map((id) => core.show().cues.find((cue) => cue.id === id).cueNumber).join();
    await pollUntil(() => numbers() === "101,102,103,104,105", `the selection was not renumbered in cue order: ${numbers()}`);
  });

  it("renumbering refuses a start that is no number and keeps the dialog open", async () => {
    const { page, bus, core } = await open();
    await bus.send("OpenRenumberCuesInCategory", SX, SCRIPT_WINDOW);
    await dialog(page).getByLabel("Starting Number").fill("A");
    await dialog(page).getByRole("button", { name: "Renumber" }).click();
    await dialog(page).getByText("Invalid starting number").waitFor();
    assert.deepEqual(cuesOf(core.show(), SX).map((cue) => cue.cueNumber), ["1", "2"]);
  });

  it("the file summary counts the cues of each category", async () => {
    const { page, bus } = await open();
    await bus.send("OpenAboutShowFile", null, SCRIPT_WINDOW);
    const rows = await dialog(page).locator("tbody tr").evaluateAll((trs) => trs.map((tr) => [...tr.cells].slice(1).map((td) => td.textContent)));
    assert.deepEqual(rows, [["Lighting", "3"], ["Sound", "2"]]);
    assert.match(await dialog(page).locator(".file-summary-totals").innerText(), /Total Cues\s*5[\s\S]*Cue Categories\s*2/);
    await page.keyboard.press("Escape");
    assert.equal(await dialog(page).count(), 0);
  });

  it("pasted cues of an unknown category wait for a chosen one; a missing timer is named", async () => {
    const { page, core } = await open();
    const cue = { ...scriptShow().cues[0], id: "x", cueCategory: "Pyro", cueExtensions: [{ timer: { command: "start", displayTime: null, timerId: "Intermission" } }] };
    await paste(page, JSON.stringify([cue]));
    await dialog(page).getByText("Choose Cue Category").waitFor();
    await page.keyboard.press("ArrowDown");
    assert.equal(await dialog(page).getByLabel("Sound").isChecked(), true);
    await page.keyboard.press("Enter");
    await pollUntil(() => core.show().cues.length === 6, "the pasted cue never arrived");
    const pasted = core.show().cues.find((candidate) => !Object.values(CUE_IDS).includes(candidate.id));
    assert.equal(pasted.cueCategory, SX);
    assert.deepEqual(pasted.cueExtensions, []);
    await page.getByText("Couldn't find the timer Intermission in this document.").waitFor();
    await pollUntil(() => editSelection(core).join() === pasted.id, "the pasted cue was not selected");
  });

  it("a pasted QLab list takes the chosen category for every cue", async () => {
    const { page, core } = await open();
    const line = (n, name) => [n, name, "note " + n, "00:00.000", "00:01.500", "00:00.000", "", "x", "Fade"].join("\t");
    await paste(page, [line("10", "Lights up"), "not a cue line", line("11", "Blackout")].join("\n"));
    await dialog(page).getByText("Paste 2 QLab cues as:").waitFor();
    await dialog(page).getByLabel("Sound").check();
    await dialog(page).getByRole("button", { name: "Paste" }).click();
    await pollUntil(() => cuesOf(core.show(), SX).length === 4, "the QLab cues never arrived");
    const added = cuesOf(core.show(), SX).filter((cue) => !Object.values(CUE_IDS).includes(cue.id));
    assert.deepEqual(added.map((cue) => [cue.cueNumber, cue.cueDescription, cue.cueNotes]).sort(), [
      ["10", "Lights up: Fade", "note 10"],
      ["11", "Blackout: Fade", "note 11"],
    ]);
  });
});
