// Byte values from the core: Uint8Array through the bridge, or a plain array
// of integers 0 to 255; anything else counts as no bytes.
export function asBytes(value: unknown): Uint8Array | undefined {
  if (value instanceof Uint8Array) return value;
  if (Array.isArray(value) && value.every((n) => Number.isInteger(n) && n >= 0 && n <= 255)) {
    return Uint8Array.from(value as number[]);
  }
  return undefined;
}
