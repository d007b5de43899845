import { describe, expect, it } from "vitest";

import { retryOnFrames, waitForArrowLayout, type ArrowLayoutState } from "./arrow_frames";

// Frames run one after another, each 16 ms later.
function frames() {
  let time = 0;
  let count = 0;
  const requestFrame = (callback: () => void) =>
    queueMicrotask(() => {
      time += 16;
      count++;
      callback();
    });
  return { requestFrame, now: () => time, count: () => count };
}

describe("waiting for arrows on export pages", () => {
  it.each<{ name: string; states: ArrowLayoutState[]; result: boolean; frames: number }>([
    { name: "three ready frames in a row", states: ["pending", "ready", "ready", "ready"], result: true, frames: 4 },
    { name: "a relapse starts the count again", states: ["ready", "ready", "pending", "ready", "ready", "ready"], result: true, frames: 6 },
    { name: "five frames without a layer give up", states: ["no-layer", "no-layer", "pending", "no-layer", "no-layer", "no-layer"], result: false, frames: 6 },
  ])("$name", async ({ states, result, frames: expected }) => {
    const clock = frames();
    let index = 0;
    const probe = () => states[Math.min(index++, states.length - 1)]!;
    await expect(waitForArrowLayout(probe, clock.requestFrame, clock.now)).resolves.toBe(result);
    expect(clock.count()).toBe(expected);
  });

  it("gives up after 3000 ms of layers that never settle", async () => {
    const clock = frames();
    await expect(waitForArrowLayout(() => "pending", clock.requestFrame, clock.now)).resolves.toBe(false);
    expect(clock.now()).toBeGreaterThanOrEqual(3000);
    expect(clock.now()).toBeLessThan(3016 + 16);
  });

  it("a single arrow retries up to 120 frames for its end elements", async () => {
    const clock = frames();
    let tries = 0;
    await expect(retryOnFrames(() => ++tries === 10, clock.requestFrame)).resolves.toBe(true);
    expect(tries).toBe(10);
    const never = frames();
    await expect(retryOnFrames(() => false, never.requestFrame)).resolves.toBe(false);
    expect(never.count()).toBe(120);
  });
});
