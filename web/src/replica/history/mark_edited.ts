// Tells the core that the PDF's own annotations changed: once, 250 ms after
// the first change of a burst. Show edits never use this; they reach the
// core as updates and the core marks the show edited itself.
export const MARK_EDITED_DELAY_MS = 250;

export class MarkEditedNotifier {
  private pending: ReturnType<typeof setTimeout> | undefined;

  constructor(private readonly send: () => void) {}

  notify(): void {
    if (this.pending !== undefined) return;
    this.pending = setTimeout(() => {
      this.pending = undefined;
      this.send();
    }, MARK_EDITED_DELAY_MS);
  }
}
