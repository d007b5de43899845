// A timer's starting time as typed and shown: seconds, MM:SS or HH:MM:SS.

const MAX_MILLISECONDS = 4_294_967_295;

// Milliseconds, or undefined when the text is not a time: minutes and seconds
// stay below 60 when a larger unit is given, and the whole fits 32 bits.
export function parseStartTime(text: string): number | undefined {
  const groups = text.trim().split(":");
  if (groups.length > 3 || !groups.every((group) => /^[0-9]+$/.test(group))) return undefined;
  const [seconds, minutes = 0, hours = 0] = groups.map(Number).reverse() as [number, number?, number?];
  if (groups.length > 1 && seconds > 59) return undefined;
  if (groups.length > 2 && minutes > 59) return undefined;
  const total = ((hours * 60 + minutes) * 60 + seconds) * 1000;
  return total <= MAX_MILLISECONDS ? total : undefined;
}

// HH:MM:SS, each part at least two digits (hours may have more).
export function formatStartTime(milliseconds: number): string {
  const whole = Math.max(0, Math.floor(milliseconds / 1000));
  const two = (value: number) => String(value).padStart(2, "0");
  return `${two(Math.floor(whole / 3600))}:${two(Math.floor(whole / 60) % 60)}:${two(whole % 60)}`;
}
