// @vitest-environment jsdom
import { describe, expect, it } from "vitest";

import { keepInsidePage } from "./cue_placement";

const settle = () => new Promise<void>((done) => queueMicrotask(done));

// A drawn cue of a given width that records when it was measured and moved.
function drawnCue(width: number, log: string[], name: string): HTMLElement {
  const element = document.createElement("div");
  Object.defineProperty(element, "offsetWidth", {
    get: () => {
      log.push(`measure ${name}`);
      return width;
    },
  });
  const style = element.style;
  Object.defineProperty(element, "style", { value: new Proxy(style, { set: (target, key, value) => (log.push(`move ${name}`), Reflect.set(target, key, value)) }) });
  return element;
}

describe("cues kept inside their page", () => {
  it.each([
    { what: "a body that fits stays at its x", left: 100, width: 80, scale: 1, pageWidth: 600, expected: "100px" },
    { what: "a body running past the edge moves left until its right edge meets it", left: 590, width: 80, scale: 1, pageWidth: 600, expected: "520px" },
    { what: "the cue scale counts", left: 500, width: 80, scale: 2, pageWidth: 600, expected: "440px" },
    { what: "a body wider than the page starts at 0", left: 50, width: 700, scale: 1, pageWidth: 600, expected: "0px" },
  ])("$what", async ({ left, width, scale, pageWidth, expected }) => {
    const element = drawnCue(width, [], "cue");
    keepInsidePage(element, { left, scale, pageWidth });
    await settle();
    expect(element.style.left).toBe(expected);
  });

  it("measures every cue drawn in one go before it moves any", async () => {
    const log: string[] = [];
    const cues = ["a", "b", "c"].map((name) => drawnCue(50, log, name));
    for (const cue of cues) keepInsidePage(cue, { left: 580, scale: 1, pageWidth: 600 });
    expect(log).toEqual([]);
    await settle();
    expect(log).toEqual(["measure a", "measure b", "measure c", "move a", "move b", "move c"]);
    expect(cues.map((cue) => cue.style.left)).toEqual(["550px", "550px", "550px"]);
  });
});
