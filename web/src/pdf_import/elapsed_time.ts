// The import's elapsed time as the done step shows it: below an hour
// "MM:SS.hh", from an hour "HH:MM:SS", from a day "Nd HH:MM:SS".
const two = (n: number) => String(n).padStart(2, "0");

export function formatElapsed(milliseconds: number): string {
  const total = Math.max(0, Math.floor(milliseconds));
  const hundredths = Math.floor((total % 1000) / 10);
  const seconds = Math.floor(total / 1000) % 60;
  const minutes = Math.floor(total / 60_000) % 60;
  const hours = Math.floor(total / 3_600_000) % 24;
  const days = Math.floor(total / 86_400_000);
  if (total < 3_600_000) return `${two(minutes)}:${two(seconds)}.${two(hundredths)}`;
  const clock = `${two(hours)}:${two(minutes)}:${two(seconds)}`;
  return days > 0 ? `${days}d ${clock}` : clock;
}
