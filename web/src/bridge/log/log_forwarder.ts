// Forwards a page's warnings and errors to the core's log with limits: at
// most 100 lines a minute (then one notice), and a line repeated within a
// minute of its last occurrence is held back and counted, to be sent with
// " (×N)" when it next comes after a quiet minute.

export type ForwardLevel = "warn" | "error";

export const WINDOW_MS = 60_000;
export const LINES_PER_WINDOW = 100;
export const REPEAT_WINDOW_MS = 60_000;
export const REPEAT_TABLE_LIMIT = 500;
export const RATE_LIMIT_NOTICE = "frontend: log forwarding rate-limited";

export interface ForwarderDeps {
  now: () => number;
  // The bare command call; its failures are ignored.
  send: (level: ForwardLevel, message: string) => Promise<unknown>;
}

interface Repeat {
  suppressed: number;
  lastSeen: number;
}

export class LogForwarder {
  private windowStart: number;
  private count = 0;
  private noticeSent = false;
  private readonly repeats = new Map<string, Repeat>();

  constructor(private readonly deps: ForwarderDeps) {
    this.windowStart = deps.now();
  }

  forward(level: ForwardLevel, line: string): void {
    const now = this.deps.now();
    if (now - this.windowStart > WINDOW_MS) this.startWindow(now);
    if (this.count >= LINES_PER_WINDOW) {
      if (!this.noticeSent) {
        this.noticeSent = true;
        this.send("warn", RATE_LIMIT_NOTICE);
      }
      return;
    }
    this.count += 1;
    const key = `${level}:${line}`;
    const seen = this.repeats.get(key);
    if (seen && now - seen.lastSeen < REPEAT_WINDOW_MS) {
      seen.suppressed += 1;
      seen.lastSeen = now;
      return;
    }
    const heldBack = seen?.suppressed ?? 0;
    this.repeats.set(key, { suppressed: 0, lastSeen: now });
    if (this.repeats.size > REPEAT_TABLE_LIMIT) this.pruneRepeats(now);
    this.send(level, heldBack > 0 ? `${line} (×${heldBack + 1})` : line);
  }

  private startWindow(now: number): void {
    this.windowStart = now;
    this.count = 0;
    this.noticeSent = false;
  }

  private pruneRepeats(now: number): void {
    for (const [key, repeat] of this.repeats) {
      if (now - repeat.lastSeen > REPEAT_WINDOW_MS) this.repeats.delete(key);
    }
  }

  private send(level: ForwardLevel, message: string): void {
    try {
      this.deps.send(level, message).catch(() => undefined);
    } catch {
      // a logger never reports its own failures
    }
  }
}
