// How a logged value becomes text for the core's log: strings as they are,
// errors as their stack (or message), the rest as JSON or, when that fails
// or yields nothing, as plain text; each value cut to 500 characters.

export const MAX_VALUE_LENGTH = 500;

export function formatLogValue(value: unknown): string {
  return cut(describe(value));
}

export function formatLogLine(values: readonly unknown[]): string {
  return values.map(formatLogValue).join(" ");
}

function describe(value: unknown): string {
  if (typeof value === "string") return value;
  if (value instanceof Error) return value.stack || value.message;
  try {
    const json = JSON.stringify(value) as string | undefined;
    if (json !== undefined) return json;
  } catch {
    // cyclic objects, BigInt and throwing toJSON fall through to plain text
  }
  return plainText(value);
}

function plainText(value: unknown): string {
  try {
    return String(value);
  } catch {
    return Object.prototype.toString.call(value);
  }
}

function cut(text: string): string {
  return text.length > MAX_VALUE_LENGTH ? `${text.slice(0, MAX_VALUE_LENGTH)}…` : text;
}
