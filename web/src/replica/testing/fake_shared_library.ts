// A stand-in for the shared library's WebAssembly module in tests: the
// session transforms the page uses, following their documented rules, and
// fixed defaults. Tests that need the real module load it instead.
import { DEFAULT_TIMER_ID, DEFAULT_USER_KEY } from "../constants";
import { PAGE_CSV_EXPORT_DEFAULTS, PAGE_PDF_EXPORT_DEFAULTS } from "../export_settings";
import { isObject } from "../json";
import type { SharedLibrary, ShowRecord } from "../shared_library";
import type { CueCategory } from "../types";
import { pageDefaultWidgets } from "../user_settings";

type State = Record<string, unknown>;
type Transform = (state: State, args: unknown[]) => void;

const userKey = (name: unknown) => (typeof name === "string" && name.trim() !== "" ? name : DEFAULT_USER_KEY);
const strings = (value: unknown, what: string): string[] => {
  if (!Array.isArray(value)) throw `${what} must be a string list`;
  return value.filter((item): item is string => typeof item === "string");
};
const idle = () => ({ running: false, startTime: 0, stashedTime: 0 });

function ensureSelections(state: State, name: unknown): string {
  const key = userKey(name);
  for (const map of ["selectedCuesEditByUsername", "selectedCuesPerformanceByUsername"]) {
    if (state[map] === undefined || state[map] === null) state[map] = {};
    const entries = state[map];
    if (isObject(entries) && !Object.hasOwn(entries, key)) entries[key] = [];
  }
  delete state.selectedCuesEdit;
  delete state.selectedCuesPerformance;
  return key;
}

function selection(map: string, edit: (current: unknown[], ids: string[]) => unknown[], idsArg = 0): Transform {
  return (state, args) => {
    const ids = idsArg < 0 ? [] : strings(args[idsArg], "cueIds");
    const key = ensureSelections(state, args[idsArg < 0 ? 0 : idsArg + 1]);
    const entries = state[map] as Record<string, unknown>;
    const current = Array.isArray(entries[key]) ? (entries[key] as unknown[]) : [];
    entries[key] = edit(current, ids);
  };
}

function timers(state: State): Record<string, Record<string, unknown>> {
  if (!isObject(state.root)) state.root = { timers: { [DEFAULT_TIMER_ID]: idle() } };
  const root = state.root as Record<string, unknown>;
  if (!isObject(root.timers)) root.timers = { [DEFAULT_TIMER_ID]: idle() };
  return root.timers as Record<string, Record<string, unknown>>;
}

function timer(state: State, id: unknown): Record<string, unknown> {
  if (typeof id !== "string") throw "timerId must be a string";
  const all = timers(state);
  if (!isObject(all[id])) all[id] = idle();
  return all[id]!;
}

const num = (value: unknown, what: string): number => {
  if (typeof value !== "number") throw `${what} must be a number`;
  return value;
};

const transforms: Record<string, Transform> = {
  ensureActiveSessionSelections: (state, args) => void ensureSelections(state, args[0]),
  setSelectedCuesEdit: selection("selectedCuesEditByUsername", (_, ids) => ids),
  setSelectedCuesPerformance: selection("selectedCuesPerformanceByUsername", (_, ids) => ids),
  deselectCuesEdit: selection("selectedCuesEditByUsername", (cur, ids) => cur.filter((c) => !ids.includes(c as string))),
  deselectCuesPerformance: selection("selectedCuesPerformanceByUsername", (cur, ids) =>
    cur.filter((c) => !ids.includes(c as string)),
  ),
  deselectAllCuesExceptEdit: selection("selectedCuesEditByUsername", (cur, ids) =>
    cur.filter((c) => ids.includes(c as string)),
  ),
  deselectAllCuesExceptPerformance: selection("selectedCuesPerformanceByUsername", (cur, ids) =>
    cur.filter((c) => ids.includes(c as string)),
  ),
  toggleSelectCueEdit: (state, args) => {
    if (typeof args[0] !== "string") throw "cueId must be a string";
    const id = args[0];
    selection("selectedCuesEditByUsername", (cur) =>
      cur.includes(id) ? cur.filter((c) => c !== id) : [...cur, id],
    -1)(state, [args[1]]);
  },
  clearAllCueSelections: (state, args) => {
    const key = ensureSelections(state, args[0]);
    (state.selectedCuesEditByUsername as State)[key] = [];
    (state.selectedCuesPerformanceByUsername as State)[key] = [];
  },
  setCueStandbyState: (state, args) => {
    const ids = strings(args[0], "cueIds");
    if (!["ready", "standby", "complete"].includes(args[1] as string)) {
      throw `invalid cue standby state: ${typeof args[1] === "string" ? args[1] : ""}`;
    }
    if (!isObject(state.cueStandbyStates)) state.cueStandbyStates = {};
    for (const id of ids) (state.cueStandbyStates as State)[id] = args[1];
  },
  deleteCueStandbyStates: (state, args) => {
    const ids = strings(args[0], "cueIds");
    if (isObject(state.cueStandbyStates)) for (const id of ids) delete state.cueStandbyStates[id];
  },
  pruneCueReferences: (state, args) => {
    const valid = new Set(strings(args[0], "validCueIds"));
    for (const map of ["selectedCuesEditByUsername", "selectedCuesPerformanceByUsername"]) {
      const entries = state[map];
      if (!isObject(entries)) continue;
      for (const [key, list] of Object.entries(entries)) {
        if (Array.isArray(list)) entries[key] = list.filter((id) => typeof id === "string" && valid.has(id));
      }
    }
    const standby = state.cueStandbyStates;
    if (isObject(standby)) for (const id of Object.keys(standby)) if (!valid.has(id)) delete standby[id];
  },
  startTimer: (state, args) => {
    const t = timer(state, args[0]);
    t.running = true;
    t.startTime = num(args[1], "startTime");
  },
  stopTimer: (state, args) => {
    const t = timer(state, args[0]);
    const at = num(args[1], "pauseTime");
    if (t.running === true) {
      t.stashedTime = (t.stashedTime as number) + (at - (t.startTime as number));
      t.running = false;
    }
  },
  resetTimer: (state, args) => {
    const t = timer(state, args[0]);
    t.stashedTime = 0;
    t.startTime = num(args[1], "resetTime");
  },
  deleteTimerRuntime: (state, args) => {
    if (typeof args[0] !== "string") throw "timerId must be a string";
    const root = state.root;
    if (args[0] !== DEFAULT_TIMER_ID && isObject(root) && isObject(root.timers)) delete root.timers[args[0]];
  },
  stopAndResetAllTimers: (state, args) => {
    const at = num(args[0], "resetTime");
    for (const t of Object.values(timers(state))) Object.assign(t, { running: false, stashedTime: 0, startTime: at });
  },
};

export const FAKE_DEFAULT_CATEGORIES: CueCategory[] = [
  ["LX", "Lighting", "#ffc107"],
  ["SX", "Sound", "#2196f3"],
  ["AV", "Audio Visual", "#4caf50"],
  ["SM", "Stage Management", "#9c27b0"],
].map(([shortHand, fullName, color], index) => ({
  id: `00000000-0000-4000-8000-00000000010${index + 1}`,
  fullName: fullName!,
  shortHand: shortHand!,
  color: color!,
  settings: { arrowsHidden: false, hidePageLabel: false, notesHidden: false, pageLabelNumber: true, pageLabelCategory: true },
  defaultCueExtensions: ["flag"],
}));

// What crosses into the module: a JSON text, read back as a new value.
const viaJson = <T>(value: T): T => JSON.parse(JSON.stringify(value)) as T;

export function fakeSharedLibrary(overrides: Partial<SharedLibrary> = {}): SharedLibrary {
  return {
    applySessionTransform(name, state, args) {
      const transform = transforms[name];
      if (!transform) throw `unknown session transform: ${name}`;
      const next = viaJson(state) as State;
      transform(next, args);
      return next;
    },
    sanitizeShowFileReferences: (show) => viaJson(show),
    validateCueState(cue) {
      if (!isObject(cue) || typeof cue.id !== "string" || !isObject(cue.cuePosition)) throw "invalid cue";
    },
    defaultCueCategories: () => structuredClone(FAKE_DEFAULT_CATEGORIES),
    defaultCueCategorySettings: () => ({
      arrowsHidden: false,
      hidePageLabel: false,
      notesHidden: false,
      pageLabelNumber: true,
      pageLabelCategory: true,
    }),
    defaultWidgets: pageDefaultWidgets,
    defaultPdfExportSettings: () => ({ ...PAGE_PDF_EXPORT_DEFAULTS }),
    defaultCsvExportSettings: () => structuredClone(PAGE_CSV_EXPORT_DEFAULTS),
    applyMerge: (current) => current as ShowRecord,
    cuesToCsvString: () => "",
    ...overrides,
  };
}
