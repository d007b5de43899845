// The script window in the real application: a show opens to its script
// with the PDF drawn and its cues beside the pages, an edit marks the window
// edited, saving writes a file that reads back with the edit and the
// script PDF it was opened with, byte for byte, and the pages are drawn
// dark or light as the content theme and the page theme say. Keeps
// screenshots of edit mode in the light and dark themes, and of the
// script in each content theme under each page theme.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { after, before, describe, it } from "node:test";

import { pollUntil } from "./support/app_suite.mjs";
import { call } from "./support/core_calls.mjs";
import { fixtureShow, openShowInApp, SCRIPT_WINDOW as WINDOW } from "./support/fixture_show.mjs";
import { screenColours, screenshot, screenshotsInBothThemes } from "./support/screenshots.mjs";

const FIRST_CUE = "0190a1b2-0000-7000-8000-000000000001";
const SECOND_CUE = "0190a1b2-0000-7000-8000-000000000002";

describe("the script window in the application", () => {
  let app;
  let show;
  let openedPdf;
  const browser = () => app.browser;
  const title = async () => (await call(browser(), "platform:window.title", { label: WINDOW })).body;

  // The fixture show opened in edit mode on the script by its default user.
  before(async () => {
    const file = await fixtureShow({ view: { zoomLevel: 0.75, cueCategoryVisibility: {} } });
    openedPdf = file.pdf;
    ({ app, show } = await openShowInApp(file, { prefix: "script" }));
  });

  after(async () => {
    await app?.stop();
  });

  it("draws the script PDF: the first page holds ink", async () => {
    await pollUntil(
      () =>
        browser().execute(() => {
          const canvas = document.querySelector(".pdfViewer .page[data-page-number='1'] canvas");
          if (!canvas || canvas.width === 0) return false;
          const { data } = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height);
          let ink = 0;
          for (let i = 0; i < data.length; i += 4) if (data[i] < 128 && data[i + 3] > 0) ink++;
          return ink > 500;
        }),
      "the first page stayed blank",
    );
  });

  // The engine's overlay scrollbars take no room and fade out after a scroll,
  // repainting the whole view at every step of the fade; the view's own stay.
  it("scrolls with scrollbars of its own that keep their room beside the pages", async () => {
    const room = await browser().execute(() => {
      const view = document.getElementById("viewerContainer");
      return { overflows: view.scrollHeight > view.clientHeight, width: view.offsetWidth - view.clientWidth };
    });
    assert.deepEqual(room, { overflows: true, width: 12 });
  });

  it("draws the show's cues beside the pages, with their arrows", async () => {
    const labels = () => browser().execute(() => [...document.querySelectorAll(".cue-slot .cue-label")].map((e) => e.textContent));
    await pollUntil(async () => (await labels()).length >= 2, "the cues were never drawn", 10000);
    assert.deepEqual((await labels()).sort(), ["LX-1", "SX-1.5"]);
    await pollUntil(async () => (await browser().execute(() => document.querySelectorAll(".arrow-layer path").length)) === 2, "the arrows were never drawn", 10000);
  });

  it("keeps screenshots of edit mode in the light and dark themes", async () => {
    // With one cue open in place.
    await browser().execute((id) => document.querySelector(`.cue-slot[data-cue-id="${id}"] .cue-label`)?.click(), SECOND_CUE);
    await pollUntil(() => browser().execute(() => document.querySelector(".cue-editor") !== null), "the editor never opened", 5000);
    await screenshotsInBothThemes(browser(), "script-edit");
    await browser().keys("Escape");
    await pollUntil(() => browser().execute(() => document.querySelector(".cue-editor") === null), "the editor stayed open", 5000);
  });

  it("an edit marks the window edited, and Save writes a file that reads back with it", async () => {
    assert.equal(await title(), "Storm.shw");
    await browser().execute((id) => {
      document.querySelector(`.cue-slot[data-cue-id="${id}"] .cue-notes`)?.click();
    }, FIRST_CUE);
    // The editor opens with its notes focused and selected.
    await pollUntil(() => browser().execute(() => document.activeElement?.classList.contains("cue-editor-notes") === true), "the notes never took the focus", 5000);
    await browser().keys("Snap to black");
    await pollUntil(async () => (await title()) === "Storm.shw - edited", "the title never said edited", 10000);

    assert.equal((await call(browser(), "platform:event.emit_to", { target: WINDOW, event: "SaveShowFile", payload: null })).status, 200);
    const notesInFile = () => JSON.parse(readFileSync(show, "utf8")).showFile.cues.find((cue) => cue.id === FIRST_CUE)?.cueNotes;
    await pollUntil(() => notesInFile() === "Snap to black", "the saved file never held the edit", 15000).catch(async (error) => {
      const shown = await browser().execute(() => [...document.querySelectorAll(".page-message, .failure-popup")].map((e) => e.textContent));
      throw new Error(`${error.message}: the file says ${JSON.stringify(notesInFile())}, the page shows ${JSON.stringify(shown)}`);
    });
    await pollUntil(async () => (await title()) === "Storm.shw", "the title never came back", 10000);
    const saved = JSON.parse(readFileSync(show, "utf8"));
    // The page sent no PDF (it did not change it): the core wrote the one it keeps, unchanged.
    assert.ok(saved.pdf === openedPdf, "the saved PDF is not the one the show was opened with");
    assert.equal(await browser().execute(() => document.querySelector(".page-message")?.textContent ?? ""), `Saved file to ${show}`);
  });

  // A drawn page lets its decoded images go; drawing it at another zoom reads them again.
  it("draws the first page again, with ink, at the next zoom", async () => {
    const firstPage = () =>
      browser().execute(() => {
        const canvas = document.querySelector(".pdfViewer .page[data-page-number='1'] canvas");
        if (!canvas || canvas.width === 0) return { width: 0, ink: 0 };
        const { data } = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height);
        let ink = 0;
        for (let i = 0; i < data.length; i += 4) if (data[i] < 128 && data[i + 3] > 0) ink++;
        return { width: canvas.width, ink };
      });
    const before = await firstPage();
    await browser().execute(() => document.querySelector(".viewer-toolbar button[aria-label='Zoom in']").click());
    await pollUntil(
      async () => {
        const now = await firstPage();
        return now.width > before.width && now.ink > 500;
      },
      "the first page was not drawn again at the larger zoom",
    );
  });

  // Pages out of reach of the view let their canvases go; a page coming back is drawn again.
  it("lets the drawings of far pages go and draws a page again when it comes back", async () => {
    const drawn = (page) =>
      browser().execute((n) => {
        const canvas = document.querySelector(`.pdfViewer .page[data-page-number='${n}'] canvas`);
        if (!canvas || canvas.width === 0) return { canvas: false, ink: 0 };
        const { data } = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height);
        let ink = 0;
        for (let i = 0; i < data.length; i += 4) if (data[i] < 128 && data[i + 3] > 0) ink++;
        return { canvas: true, ink };
      }, page);
    const scrollTo = (where) =>
      browser().execute((end) => {
        const view = document.getElementById("viewerContainer");
        view.scrollTop = end ? view.scrollHeight : 0;
      }, where === "end");
    const pages = await browser().execute(() => document.querySelectorAll(".pdfViewer .page").length);
    assert.ok(pages >= 5, `the script has ${pages} pages`);
    await scrollTo("end");
    await pollUntil(async () => (await drawn(pages)).ink > 0, "the last page was never drawn");
    await pollUntil(async () => !(await drawn(1)).canvas, "the first page kept its canvas out of reach of the view");
    await scrollTo("start");
    await pollUntil(async () => (await drawn(1)).ink > 500, "the first page was not drawn again when it came back");
  });

  // The dark colours are in the page's pixels, drawn once, with no filter
  // left for the engine to compute each frame: white paper is 40 (what the
  // filter gave it) on the canvas and on screen.
  describe("with the content drawn dark", () => {
    const PAPER = { dark: 40, light: 255 };
    // Page n's canvas: its paper (the colour of a corner in sight, its top
    // left or else its bottom left), its ink (pixels far from the paper),
    // the filter it is shown with, and where that corner is in the window.
    const page = (n) =>
      browser().execute((n) => {
        const canvas = document.querySelector(`.pdfViewer .page[data-page-number='${n}'] canvas`);
        if (!canvas || canvas.width === 0) return null;
        const context = canvas.getContext("2d");
        const { data } = context.getImageData(0, 0, canvas.width, canvas.height);
        const box = canvas.getBoundingClientRect();
        const top = box.top + 6 >= document.getElementById("viewerContainer").getBoundingClientRect().top;
        const corner = { x: box.left + 6, y: top ? box.top + 6 : box.bottom - 6 };
        const scale = canvas.width / box.width;
        const paper = [...context.getImageData(6 * scale, (corner.y - box.top) * scale, 1, 1).data.slice(0, 3)];
        let ink = 0;
        for (let i = 0; i < data.length; i += 4) if (Math.abs(data[i] - paper[0]) > 100) ink++;
        return { paper, ink, filter: getComputedStyle(canvas).filter, corner };
      }, n);
    const shows = async (n, theme) => {
      const now = await page(n);
      if (!now || now.ink < 500 || now.paper.some((c) => Math.abs(c - PAPER[theme]) > 2)) return false;
      const [onScreen] = await screenColours(browser(), [now.corner]);
      return onScreen.every((c) => Math.abs(c - PAPER[theme]) <= 2) && now.filter === "none";
    };
    const setThemes = async (content, pageTheme) => {
      assert.equal((await call(browser(), "set_pdf_content_theme_value", { pdfContentTheme: content })).status, 200);
      assert.equal((await call(browser(), "set_theme_value", { systemTheme: pageTheme })).status, 200);
    };

    after(() => setThemes("light", "light"));

    // In this order each row turns the pages from dark to light or back.
    const rows = [
      ["dark", "light", "dark"],
      ["followAppTheme", "light", "light"],
      ["followAppTheme", "dark", "dark"],
      ["light", "dark", "light"],
      ["dark", "dark", "dark"],
      ["light", "light", "light"],
    ];
    for (const [content, pageTheme, drawn] of rows) {
      it(`content theme ${content} in the ${pageTheme} page theme draws the page ${drawn}`, async () => {
        await setThemes(content, pageTheme);
        await pollUntil(() => shows(1, drawn), `page 1 was not drawn ${drawn}`, 15000).catch(async (error) => {
          throw new Error(`${error.message}; now ${JSON.stringify(await page(1))}`);
        });
        await screenshot(browser(), `script-content-${content}-in-${pageTheme}.png`);
      });
    }

    it("draws a far page dark again when it comes back", async () => {
      await setThemes("dark", "light");
      await pollUntil(() => shows(1, "dark"), "page 1 was not drawn dark");
      const pages = await browser().execute(() => document.querySelectorAll(".pdfViewer .page").length);
      const scrollTo = (end) =>
        browser().execute((end) => {
          const view = document.getElementById("viewerContainer");
          view.scrollTop = end ? view.scrollHeight : 0;
        }, end);
      await scrollTo(true);
      await pollUntil(() => shows(pages, "dark"), "the last page was not drawn dark");
      await pollUntil(async () => !(await page(1)), "the first page kept its canvas out of reach of the view");
      await scrollTo(false);
      await pollUntil(() => shows(1, "dark"), "the first page was not drawn dark again when it came back");
    });
  });
});
