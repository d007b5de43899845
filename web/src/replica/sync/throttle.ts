// Lets a call through when at least `intervalMs` passed since the last one
// it let through (the first always passes).
export class Throttle {
  private last: number | undefined;

  constructor(
    private readonly intervalMs: number,
    private readonly now: () => number,
  ) {}

  tryPass(): boolean {
    const time = this.now();
    if (this.last !== undefined && time - this.last < this.intervalMs) return false;
    this.last = time;
    return true;
  }
}
