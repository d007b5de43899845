// Numbers for new cues: the next or previous number of a cue number, a
// dotted number between two others, and the number a new cue gets from the
// cues around the place it is added.
import { cueOrder } from "./cue_order";
import { isFiniteNumber, isObject } from "./json";
import type { Cue, PagePoint } from "./types";

const ALL_DIGITS = /^\d+$/;
const FINAL_DIGITS = /^(.*?)(\d+)$/;
const ENDS_IN_LETTER = /\p{L}$/u;
const TWO_LETTERS = /\p{L}{2}/u;

function stepDigits(run: string, step: 1 | -1, padNegative: boolean): string {
  const value = BigInt(run) + BigInt(step);
  let text = value.toString();
  const negative = value < 0n;
  if (run.startsWith("0") && text.length < run.length && (!negative || padNegative)) text = text.padStart(run.length, "0");
  return text;
}

function stepNumber(number: string, step: 1 | -1): string {
  if (ALL_DIGITS.test(number)) return (BigInt(number) + BigInt(step)).toString();
  const digits = FINAL_DIGITS.exec(number);
  if (digits) return digits[1]! + stepDigits(digits[2]!, step, false);
  if (ENDS_IN_LETTER.test(number) && !TWO_LETTERS.test(number)) {
    const last = String.fromCodePoint(number.codePointAt(number.length - 1)!);
    const head = number.slice(0, number.length - last.length);
    if (step === 1) return head + (last === "z" ? "a" : String.fromCodePoint(last.codePointAt(0)! + 1));
    return head + (last === "a" ? "z" : String.fromCodePoint(last.codePointAt(0)! - 1));
  }
  return `${number}1`;
}

// 9 → 10, A09 → A10, 1.9 → 1.10, 12a → 12b, AB → AB1.
export const incrementCueNumber = (number: string): string => stepNumber(number, 1);

// 0 → -1, A010 → A009, A10 → A9, b → a, a → z, AB → AB1.
export const decrementCueNumber = (number: string): string => stepNumber(number, -1);

const DOTTED = /^\d+(\.\d+)*$/;

// Segment by segment; a missing segment counts as −1.
export function compareDotted(a: string, b: string): number {
  const left = a.split(".").map(Number);
  const right = b.split(".").map(Number);
  for (let i = 0; i < Math.max(left.length, right.length); i++) {
    const x = left[i] ?? -1;
    const y = right[i] ?? -1;
    if (x !== y) return x < y ? -1 : 1;
  }
  return 0;
}

export const MAX_ZERO_SEGMENTS = 10;

// A dotted number strictly between two dotted numbers (the first smaller): 1 and 2 → 1.1; 1 and 1.1 → 1.0.1.
export function cueNumberBetween(first: string, second: string): string | undefined {
  if (!DOTTED.test(first) || !DOTTED.test(second) || compareDotted(first, second) >= 0) return undefined;
  const segments = first.split(".");
  const candidates = [
    [...segments.slice(0, -1), String(BigInt(segments.at(-1)!) + 1n)].join("."),
    `${first}.1`,
    ...Array.from({ length: MAX_ZERO_SEGMENTS }, (_, zeros) => `${first}${".0".repeat(zeros + 1)}.1`),
  ];
  return candidates.find((candidate) => compareDotted(candidate, second) < 0);
}

export interface NewCuePlace {
  cueCategory?: string;
  cuePosition?: Partial<PagePoint>;
}

function placed(cue: NewCuePlace): cue is NewCuePlace & { cuePosition: PagePoint } {
  const position = cue.cuePosition;
  return isObject(position) && isFiniteNumber(position.page) && isFiniteNumber(position.y);
}

// The number of a new cue from the cues before and after its place (cues in cue order).
export function nextCueNumber(cues: readonly Cue[], cue: NewCuePlace, independentPerCategory: boolean): string {
  if (cues.length === 0) return "1";
  if (!placed(cue)) return incrementCueNumber(String(cues.at(-1)!.cueNumber));
  const counted = independentPerCategory && cue.cueCategory ? cues.filter((other) => other.cueCategory === cue.cueCategory) : cues;
  const probe = { cuePosition: { x: cue.cuePosition.x ?? 0, y: cue.cuePosition.y, page: cue.cuePosition.page } };
  // Its neighbours in the order the list takes with it (after cues at the same place).
  const order = cueOrder([...counted, probe]);
  const at = order.indexOf(counted.length);
  const before: Cue | undefined = at > 0 ? counted[order[at - 1]!] : undefined;
  const after: Cue | undefined = at + 1 < order.length ? counted[order[at + 1]!] : undefined;
  if (!before && !after) return "1";
  if (!before) return decrementCueNumber(String(after!.cueNumber));
  const previous = String(before.cueNumber);
  if (!after) return incrementCueNumber(previous);
  const following = String(after.cueNumber);
  const between = cueNumberBetween(previous, following);
  if (between !== undefined) return between;
  const incremented = incrementCueNumber(previous);
  return incremented === following ? `${previous}.1` : incremented;
}
