// Marks of the script page's start (performance timeline entries, once
// each), which the script view's benchmark reads back as its timeline.
export function markStart(name: string): void {
  if (performance.getEntriesByName(name, "mark").length === 0) performance.mark(name);
}
