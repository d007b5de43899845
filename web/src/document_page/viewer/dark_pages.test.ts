import { describe, expect, it } from "vitest";

import { darkenPixels } from "./dark_pages";

// Colours and what the engine's CSS filter "invert(90%) hue-rotate(180deg)
// contrast(85%) brightness(100%)" shows for them, read from a screenshot of
// the application's window (WebKitGTK 2.50).
const SHOWN_BY_THE_ENGINE: [string, [number, number, number], [number, number, number]][] = [
  ["white paper", [255, 255, 255], [40, 40, 40]],
  ["black ink", [0, 0, 0], [213, 213, 213]],
  ["mid grey", [128, 128, 128], [127, 127, 127]],
  ["red", [255, 0, 0], [235, 139, 139]],
  ["green, a channel clamped", [0, 255, 0], [19, 138, 19]],
  ["blue", [0, 0, 255], [189, 189, 235]],
  ["ochre", [219, 182, 36], [117, 93, 19]],
  ["steel blue", [36, 109, 182], [104, 153, 203]],
  ["yellow", [255, 255, 0], [65, 65, 19]],
];

describe("darkenPixels", () => {
  it("gives each colour what the engine's filter shows for it", () => {
    const data = new Uint8ClampedArray(SHOWN_BY_THE_ENGINE.flatMap(([, rgb]) => [...rgb, 255]));
    darkenPixels(data);
    const shown = SHOWN_BY_THE_ENGINE.map(([name], i) => [name, [...data.subarray(i * 4, i * 4 + 3)]]);
    expect(shown).toEqual(SHOWN_BY_THE_ENGINE.map(([name, , dark]) => [name, dark]));
  });

  it("leaves alpha as it is", () => {
    const data = new Uint8ClampedArray([255, 255, 255, 0, 0, 0, 0, 128]);
    darkenPixels(data);
    expect([data[3], data[7]]).toEqual([0, 128]);
  });
});
