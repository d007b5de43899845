// @vitest-environment jsdom
import { act, render } from "@testing-library/react";
import { describe, expect, it } from "vitest";

import { AppShell } from "../chrome";
import type { BootResult } from "./boot";
import { BootGate } from "./start_page";

describe("a page while it boots", () => {
  it.each([
    { name: "booted", result: { debug: false }, shown: "content" },
    { name: "failed", result: { failure: "Failed to load WASM: no module" }, shown: "Failed to load WASM: no module" },
  ] satisfies { name: string; result: BootResult; shown: string }[])(
    "is its styled frame with the waiting text first, then $name",
    async ({ result, shown }) => {
      let finish: (result: BootResult) => void = () => undefined;
      const booting = new Promise<BootResult>((done) => (finish = done));
      const { container } = render(
        <AppShell>
          <BootGate booting={booting}>
            <p>content</p>
          </BootGate>
        </AppShell>,
      );
      const frame = container.querySelector<HTMLElement>(".app-shell");
      expect(frame?.style.getPropertyValue("--background-default")).not.toBe("");
      expect(frame?.querySelector(".page-initializing")?.textContent).toBe("Initializing...");
      await act(async () => finish(result));
      expect(frame?.textContent).toBe(shown);
    },
  );
});
