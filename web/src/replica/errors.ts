// The text to show for a thrown value: a string as it is, an error's message,
// anything else the generic text.
export const UNEXPECTED_ERROR_TEXT = "An unexpected error occurred";

export function errorText(error: unknown): string {
  if (typeof error === "string") return error;
  if (error instanceof Error) return error.message;
  return UNEXPECTED_ERROR_TEXT;
}
