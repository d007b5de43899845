// What an ETC Eos console accepts: a cue list numbered 1 to 9999, and cue
// numbers with up to three decimals, strictly ascending within the list.

export const CUE_LIST_NUMBER_MESSAGE = "Cue list number must be an integer from 1 to 9999.";

// What the cue-list field lets the user type: nothing, or up to four digits.
export function acceptsCueListInput(text: string): boolean {
  return /^\d{0,4}$/.test(text);
}

export function isValidCueListNumber(text: string): boolean {
  return /^[1-9]\d{0,3}$/.test(text);
}

const MAX_CUE_VALUE = 9_999_000;

// The cue number in thousandths (2.5 is 2500, 2.05 is 2050), or null when
// the console would not take it.
export function eosCueValue(cueNumber: string): number | null {
  const match = /^(\d+)(?:\.(\d{1,3}))?$/.exec(cueNumber);
  if (!match) return null;
  const value = Number(match[1]) * 1000 + Number((match[2] ?? "").padEnd(3, "0"));
  return Number.isSafeInteger(value) && value >= 1 && value <= MAX_CUE_VALUE ? value : null;
}

// The first problem of the cue numbers in export order, or null.
export function eosCueNumberProblem(cueNumbers: readonly string[]): string | null {
  let previous: { number: string; value: number } | null = null;
  for (const number of cueNumbers) {
    const value = eosCueValue(number);
    if (value === null) return `Cue number "${number}" is not a valid ETC Eos cue number.`;
    if (previous && value === previous.value) return `Duplicate cue number "${number}" found after cue "${previous.number}".`;
    if (previous && value < previous.value) {
      return `Cue numbers must be in ascending order. Cue "${number}" must come after cue "${previous.number}".`;
    }
    previous = { number, value };
  }
  return null;
}
