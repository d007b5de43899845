import { describe, expect, it } from "vitest";

import { middleTruncatePath, truncateFileName } from "./middle_truncate";

// Every character 8 pixels wide, as when the canvas cannot measure.
const within = (width: number) => (text: string) => text.length * 8 <= width;

describe("a path shortened in the middle", () => {
  const path = "/home/sm/Shows/Spring 2025/Hamlet/Hamlet final.shw";

  it("keeps the whole path when it fits, then as much of the folders as fits with the whole file name", () => {
    expect(middleTruncatePath(path, within(1000))).toBe(path);
    expect(middleTruncatePath(path, within(8 * 40))).toBe("/home/sm/Shows/.../Hamlet final.shw");
    expect(middleTruncatePath(path, within(8 * 26))).toBe("/home/.../Hamlet final.shw");
    // Below that, the root stands for the folders.
    expect(middleTruncatePath(path, within(8 * 25))).toBe("/.../Hamlet final.shw");
    expect(middleTruncatePath("Shows/Hamlet/Hamlet final.shw", within(8 * 21))).toBe(".../Hamlet final.shw");
  });

  it("shortens the file name itself, keeping its extension, when even that does not fit", () => {
    expect(middleTruncatePath(path, within(8 * 12))).toBe("Ham...al.shw");
    expect(truncateFileName("Hamlet final.shw", within(8 * 7))).toBe("....shw");
    expect(truncateFileName("Hamlet final.shw", within(8 * 3))).toBe("...");
    expect(truncateFileName("Hamlet final.shw", within(8 * 2))).toBe("Hamlet final.shw");
    expect(middleTruncatePath("C:\\Shows\\Hamlet\\Hamlet final.shw", within(8 * 23))).toBe("C:\\...\\Hamlet final.shw");
    expect(middleTruncatePath("NoSeparatorsButVeryLongName.shw", within(8 * 12))).toBe("NoS...me.shw");
  });
});
