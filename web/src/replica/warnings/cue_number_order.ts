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

const isDigit = (code: number) => code >= 48 && code <= 57;
const isAsciiLetter = (code: number) => (code >= 65 && code <= 90) || (code >= 97 && code <= 122);

// By hand rather than by a regular expression: the warnings parse every cue's number on each check.
export function parseCueNumber(text: string): ParsedCueNumber {
  let at = 0;
  while (at < text.length && !isDigit(text.charCodeAt(at))) at++;
  const prefix = text.slice(0, at).toLowerCase();
  const segments: number[] = [];
  let letter = 0;
  if (at < text.length) {
    let value = 0;
    for (;;) {
      const code = text.charCodeAt(at);
      if (isDigit(code)) {
        value = value * 10 + (code - 48);
        at++;
        continue;
      }
      // A dot joins two digit runs; anything else ends the core.
      if (code === 46 && isDigit(text.charCodeAt(at + 1))) {
        segments.push(value);
        value = 0;
        at++;
        continue;
      }
      segments.push(value);
      break;
    }
    if (at < text.length && isAsciiLetter(text.charCodeAt(at))) letter = (text.charCodeAt(at) | 32) - 96;
  }
  return { prefix, segments, letter };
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
