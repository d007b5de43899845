import { mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterEach, describe, expect, it, vi } from "vitest";

import { artefactsExist } from "./artefacts";

const folder = mkdtempSync(join(tmpdir(), "artefacts-"));
const built = join(folder, "built_tool");
const missing = join(folder, "missing_tool");
writeFileSync(built, "");

describe("build artefacts a test reads", () => {
  afterEach(() => vi.unstubAllEnvs());

  it.each([
    ["every one built, outside CI", undefined, [built], true],
    ["every one built, under CI", "true", [built], true],
    ["one missing, outside CI: the test skips", undefined, [built, missing], false],
  ] as const)("%s", (_, ci, paths, exist) => {
    vi.stubEnv("CI", ci);
    expect(artefactsExist(...paths)).toBe(exist);
  });

  it("fails under CI=true when one is missing, naming it and not the built one", () => {
    vi.stubEnv("CI", "true");
    expect(() => artefactsExist(built, missing)).toThrow(new RegExp(`artefacts ${missing} are missing`));
  });
});
