// Renumbering a run of cues: start, start + increment, start + 2 × increment,
// … computed in decimal, so that 1.1 with 0.1 gives 1.2, 1.3 … exactly
// rather than the binary tails of floating-point sums.

// A decimal as an integer of units of 10^-scale.
interface Decimal {
  units: bigint;
  scale: number;
}

// The decimal number a text begins with (leading blanks allowed, trailing text ignored).
const LEADING_NUMBER = /^\s*([+-]?)(\d+\.?\d*|\.\d+)(?:[eE]([+-]?\d+))?/;

export function leadingDecimal(text: string): Decimal | undefined {
  const match = LEADING_NUMBER.exec(text);
  if (!match) return undefined;
  const [, sign, body, exponentText] = match;
  const [whole = "", fraction = ""] = (body ?? "").split(".");
  const exponent = exponentText ? Number(exponentText) : 0;
  if (!Number.isSafeInteger(exponent) || Math.abs(exponent) > 1000) return undefined;
  let units = BigInt((whole + fraction).replace(/^0+(?=\d)/, "") || "0");
  let scale = fraction.length - exponent;
  if (scale < 0) {
    units *= 10n ** BigInt(-scale);
    scale = 0;
  }
  return { units: sign === "-" ? -units : units, scale };
}

function atScale(value: Decimal, scale: number): bigint {
  return value.units * 10n ** BigInt(scale - value.scale);
}

// The shortest decimal text of the value: no trailing zeros, no "-0".
export function decimalText({ units, scale }: Decimal): string {
  const negative = units < 0n;
  let digits = (negative ? -units : units).toString();
  if (scale > 0) {
    digits = digits.padStart(scale + 1, "0");
    const whole = digits.slice(0, digits.length - scale);
    const fraction = digits.slice(digits.length - scale).replace(/0+$/, "");
    digits = fraction ? `${whole}.${fraction}` : whole;
  }
  return negative && digits !== "0" ? `-${digits}` : digits;
}

export type RenumberOutcome = { numbers: string[] } | { error: string };

export const RENUMBER_MESSAGES = {
  empty: "Please enter a valid starting number and increment.",
  noCues: "No cues to renumber",
  badStart: "Invalid starting number",
  badIncrement: "Invalid increment",
} as const;

export function renumberedCueNumbers(startText: string, incrementText: string, count: number): RenumberOutcome {
  if (startText.trim() === "" || incrementText.trim() === "") return { error: RENUMBER_MESSAGES.empty };
  if (count === 0) return { error: RENUMBER_MESSAGES.noCues };
  const start = leadingDecimal(startText);
  if (!start) return { error: RENUMBER_MESSAGES.badStart };
  const increment = leadingDecimal(incrementText);
  if (!increment) return { error: RENUMBER_MESSAGES.badIncrement };
  const scale = Math.max(start.scale, increment.scale);
  const first = atScale(start, scale);
  const step = atScale(increment, scale);
  return {
    numbers: Array.from({ length: count }, (_, k) => decimalText({ units: first + BigInt(k) * step, scale })),
  };
}
