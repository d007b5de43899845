// A show for the generated five-page script (script_pdf.mjs): two
// categories and cues at known PDF points, the default user in edit mode at
// a given zoom. Built from the current-schema fixture so every record is
// complete.
import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";

const fixture = fileURLToPath(new URL("../../../tests/fixtures/current/full.shw", import.meta.url));

export const LX = "00000000-0000-4000-8000-000000000101";
export const SX = "00000000-0000-4000-8000-000000000102";

export const CUE_IDS = {
  lx1: "0190a1b2-0000-7000-8000-000000000001",
  sx1: "0190a1b2-0000-7000-8000-000000000002",
  lx2: "0190a1b2-0000-7000-8000-000000000003",
  sx2: "0190a1b2-0000-7000-8000-000000000004",
  lx3: "0190a1b2-0000-7000-8000-000000000005",
};

function cue(id, category, number, position, extra = {}) {
  return {
    id,
    cueNumber: number,
    cueCategory: category,
    cueNotes: "",
    cueDestination: null,
    cuePosition: position,
    cueDescription: "",
    cueExtensions: [],
    ignoredWarningTypes: [],
    cueDestinationShape: "none",
    cueDestinationStrikethrough: false,
    ...extra,
  };
}

export function scriptShow({ zoom = 1, mode = "editMode", horizontalSnapping = true } = {}) {
  const show = structuredClone(JSON.parse(readFileSync(fixture, "utf8")).showFile);
  const users = show.userSettingsByUsername;
  users[show.defaultUsername] = structuredClone(users.__default__);
  for (const entry of Object.values(users)) {
    entry.viewSettings.showViewMode = mode;
    entry.viewSettings.zoomLevel = zoom;
    entry.viewSettings.cueCategoryVisibility = {};
    entry.viewSettings.currentWindow = "pdf";
    entry.disableHorizontalSnapping = !horizontalSnapping;
    entry.disableVerticalSnapping = false;
  }
  for (const category of show.cueCategories) {
    category.settings = { arrowsHidden: false, hidePageLabel: false, notesHidden: false, pageLabelNumber: true, pageLabelCategory: true };
    category.defaultCueExtensions = [];
  }
  show.settings.cueScale = 1;
  show.settings.cueDestinationScale = 1;
  show.settings.independantNumbersForCueCategories = true;
  show.cues = [
    cue(CUE_IDS.lx1, LX, "1", { x: 40, y: 700, page: 1 }, {
      cueNotes: "House to half",
      cueDestination: { pagePosition: { x: 120, y: 640, page: 1 }, highlightPosition: { x: 300, y: 600, page: 1 } },
    }),
    cue(CUE_IDS.sx1, SX, "1", { x: 40, y: 420, page: 1 }, { cueNotes: "Thunder, storm rolls in" }),
    cue(CUE_IDS.lx2, LX, "2", { x: 150, y: 500, page: 2 }, { cueDestination: { cueId: CUE_IDS.sx1 } }),
    cue(CUE_IDS.sx2, SX, "2", { x: 60, y: 300, page: 4 }, {
      cueDestination: { pagePosition: { x: 300, y: 600, page: 4 }, highlightPosition: null },
    }),
    cue(CUE_IDS.lx3, LX, "3", { x: 60, y: 650, page: 5 }),
  ];
  return show;
}

// `count` cues for a script of `pages` pages (benchmarks), top to bottom of
// each page; every third points at its page, every tenth fires with the cue
// before it, every fourth has a flag.
export function manyCues({ pages, count }) {
  const numbers = { [LX]: 0, [SX]: 0 };
  const idOf = (n) => `0190a1b2-0000-7000-8000-${String(n).padStart(12, "0")}`;
  return Array.from({ length: count }, (_, i) => {
    const page = Math.floor((i * pages) / count) + 1;
    const onPage = i - Math.ceil(((page - 1) * count) / pages);
    const category = i % 3 === 2 ? SX : LX;
    numbers[category] += 1;
    const y = 740 - onPage * 95;
    return cue(idOf(i + 1), category, String(numbers[category]), { x: (i % 2) * 120 + 10, y, page }, {
      cueNotes: `Cue ${i + 1}: fade over ${(i % 9) + 1} seconds`,
      cueDestination:
        i % 10 === 9
          ? { cueId: idOf(i) }
          : i % 3 === 0
            ? { pagePosition: { x: 100 + (i % 5) * 60, y: y - 20, page }, highlightPosition: { x: 300 + (i % 5) * 30, y: y - 20, page } }
            : null,
      cueExtensions: i % 4 === 0 ? [{ flag: { flagged: false, note: null } }] : [],
      cueDestinationShape: i % 6 === 0 ? "circle" : "none",
    });
  });
}
