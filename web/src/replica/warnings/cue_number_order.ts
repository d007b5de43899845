// How two cue numbers compare for the out-of-order warning: the numeric
// core first (segment by segment, so 1.10 comes after 1.9), then the text in
// front of it, then one letter after it (2 < 2a < 2b).

export interface ParsedCueNumber {
  // The characters before the first digit, in lower case.
  prefix: string;
  // The dotted digit runs of the numeric core; empty without one.
  segments: number[];
  // a = 1 … z = 26 for one ASCII letter right after the core, else 0.
  letter: number;
}

const CUE_NUMBER = /^([^0-9]*)(\d+(?:\.\d+)*)?([A-Za-z])?/;

export function parseCueNumber(text: string): ParsedCueNumber {
  const [, prefix = "", core, letter] = CUE_NUMBER.exec(text) ?? [];
  return {
    prefix: prefix.toLowerCase(),
    segments: core === undefined ? [] : core.split(".").map(Number),
    letter: core !== undefined && letter !== undefined ? letter.toLowerCase().charCodeAt(0) - 96 : 0,
  };
}

const sign = (a: number | string, b: number | string) => (a < b ? -1 : a > b ? 1 : 0);

// Negative, zero or positive as `a` sorts before, with or after `b`.
export function compareParsedCueNumbers(a: ParsedCueNumber, b: ParsedCueNumber): number {
  const left = a.segments.length > 0 ? a.segments : [0];
  const right = b.segments.length > 0 ? b.segments : [0];
  for (let i = 0; i < Math.max(left.length, right.length); i++) {
    const order = sign(left[i] ?? -1, right[i] ?? -1);
    if (order !== 0) return order;
  }
  return sign(a.prefix, b.prefix) || sign(a.letter, b.letter);
}

export function compareCueNumbers(a: string, b: string): number {
  return compareParsedCueNumbers(parseCueNumber(a), parseCueNumber(b));
}
