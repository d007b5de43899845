// What the table benchmarks share: the switch to the table, timed in the
// page, and the show: 5,000 cues on one-line pages with numbers,
// notes, extensions and links, a few of them duplicated, out of order or
// overlapping so every warning kind occurs.
import { LX, SX, scriptShow } from "../../web/tests/support/script_show.mjs";

export const CUES = Number(process.env.TABLE_BENCH_CUES ?? 5000);
export const PER_PAGE = 20;
export const PAGES = Math.ceil(CUES / PER_PAGE);

export const id = (n) => `0190a1b2-0000-7000-8000-${String(n).padStart(12, "0")}`;
const DESTINATION = "0190a1b2-0000-7000-8000-0000000d0001";

export function benchShow() {
  const show = scriptShow({ zoom: 0.75 });
  show.settings.networkDestinations = [{ id: DESTINATION, name: "Desk", ipAddress: "127.0.0.1", port: 53000 }];
  show.cues = Array.from({ length: CUES }, (_, i) => {
    const page = Math.floor(i / PER_PAGE) + 1;
    const onPage = i % PER_PAGE;
    const category = i % 3 === 2 ? SX : LX;
    const extensions = [];
    if (i % 4 === 0) extensions.push({ flag: { flagged: i % 8 === 0, note: i % 8 === 0 ? `Check ${i}` : null } });
    if (i % 7 === 0) extensions.push({ timer: { command: i % 14 === 0 ? "start" : "pause", displayTime: null, timerId: "00000000-0000-4000-8000-000000000001" } });
    // Two linked cues that both start the timer.
    if (i % 70 === 8 || i % 70 === 9) extensions.push({ timer: { command: "start", displayTime: null, timerId: "00000000-0000-4000-8000-000000000001" } });
    if (i % 9 === 0) extensions.push({ osc: { sendString: `/cue/${i}/go`, networkDestinationId: i % 18 === 0 ? null : DESTINATION } });
    if (i % 11 === 0) extensions.push({ clock: { displayTime: null } });
    return {
      id: id(i + 1),
      cueNumber: String(i % 250 === 7 ? i - 3 : i + 1),
      cueCategory: category,
      cueNotes: `Cue ${i + 1}: fade over ${(i % 9) + 1} seconds`,
      cueDestination: i % 10 === 9 ? { cueId: id(i) } : null,
      // Every fortieth marker sits over the one before it.
      cuePosition: { x: (i % 2) * 130 + 10 + (i % 40 === 0 ? 120 : 0), y: 760 - onPage * 36 + (i % 40 === 1 ? 20 : 0), page },
      cueDescription: i % 5 === 0 ? "Spot on the door" : "",
      cueExtensions: extensions,
      ignoredWarningTypes: [],
      cueDestinationShape: "none",
      cueDestinationStrikethrough: false,
    };
  });
  return show;
}

// Runs in the page: switches to the table and answers the ms until its rows are painted.
export function switchToTableTimed() {
  return new Promise((done) => {
    const button = [...document.querySelectorAll(".app-bar button")].find((b) => b.textContent.includes("Switch to Table View"));
    const start = performance.now();
    button.click();
    const poll = () => {
      if (document.querySelector("#TableViewScrollView [data-row-cue]")) requestAnimationFrame(() => done(performance.now() - start));
      else requestAnimationFrame(poll);
    };
    requestAnimationFrame(poll);
  });
}
