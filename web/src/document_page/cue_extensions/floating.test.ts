import { describe, expect, it } from "vitest";

import { sideThatFits } from "./floating";

describe("the side an extension pop-up opens on", () => {
  const VIEW = 600;
  // An anchor 20 px tall; 14 px of gap and margin on each side.
  const at = (top: number) => ({ top, bottom: top + 20 });
  const cases = [
    { name: "below, with room below", anchor: at(100), height: 200, side: "below", opens: "below" },
    { name: "below, at the window's foot", anchor: at(560), height: 200, side: "below", opens: "above" },
    { name: "above, at the window's top", anchor: at(40), height: 200, side: "above", opens: "below" },
    { name: "above, with room above", anchor: at(400), height: 200, side: "above", opens: "above" },
    { name: "taller than either side: the side with more room", anchor: at(150), height: 500, side: "above", opens: "below" },
    { name: "exactly the room below", anchor: at(100), height: VIEW - 120 - 14, side: "below", opens: "below" },
  ] as const;
  it.each(cases)("$name", ({ anchor, height, side, opens }) => {
    expect(sideThatFits(anchor, height, VIEW, side)).toBe(opens);
  });
});
