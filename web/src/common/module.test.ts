import { beforeEach, describe, expect, it, vi } from "vitest";

import type { CommonModule, ModuleFactory } from "./module";

// Each case starts from a page that has not loaded the module yet.
async function freshLoader() {
  vi.resetModules();
  return import("./module");
}

const fakeModule = (name: string) => ({ name }) as unknown as CommonModule;

describe("loading the shared library module", () => {
  let loader: Awaited<ReturnType<typeof freshLoader>>;
  beforeEach(async () => {
    loader = await freshLoader();
  });

  it("starts the module once for callers that ask at the same time", async () => {
    let finish!: (module: CommonModule) => void;
    const factory = vi.fn<ModuleFactory>(() => new Promise((resolve) => (finish = resolve)));
    const first = loader.loadCommonModule(factory);
    const second = loader.loadCommonModule(factory);
    finish(fakeModule("only"));
    const [a, b] = await Promise.all([first, second]);
    expect(factory).toHaveBeenCalledTimes(1);
    expect(a).toBe(b);
    expect(loader.commonModule()).toBe(a);
    await loader.loadCommonModule(factory);
    expect(factory).toHaveBeenCalledTimes(1);
  });

  it("lets a caller try again after a start that failed", async () => {
    const factory = vi
      .fn<ModuleFactory>()
      .mockRejectedValueOnce(new Error("no memory"))
      .mockResolvedValueOnce(fakeModule("second try"));
    await expect(loader.loadCommonModule(factory)).rejects.toThrow("no memory");
    expect(loader.isCommonModuleLoaded()).toBe(false);
    await expect(loader.loadCommonModule(factory)).resolves.toEqual({ name: "second try" });
    expect(loader.isCommonModuleLoaded()).toBe(true);
  });
});
