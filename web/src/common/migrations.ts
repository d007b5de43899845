// Reference repair of a show, done by the shared library exactly as the core
// does it: references that point nowhere are dropped, reset or defaulted,
// and every user sees an entry for every category.
import { callBinding, commonModule, type CommonModule } from "./module";

type SanitizeBinding = (showJson: string) => string;

function sanitizeBinding(module: CommonModule): SanitizeBinding {
  const fn = module["sanitize_show_file_references"];
  if (typeof fn !== "function") throw new Error("The shared library has no operation sanitize_show_file_references");
  return fn as SanitizeBinding;
}

// The module's own answer for a show's JSON text: {"ok": show} or
// {"error": text}, byte for byte as the core writes it.
export function sanitizeShowFileReferencesAnswer(showJson: string, module: CommonModule = commonModule()): string {
  return sanitizeBinding(module)(showJson);
}

// The repaired show. A show the current schema's reader refuses throws the
// text "Failed to parse show file: " and the reader's error.
export function sanitizeShowFileReferences<Show>(show: Show, module: CommonModule = commonModule()): Show {
  const answer = callBinding<Show>(sanitizeShowFileReferencesAnswer(JSON.stringify(show), module));
  if (!answer.ok) throw answer.error;
  return answer.value;
}
