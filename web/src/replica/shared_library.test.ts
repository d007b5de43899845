import { describe, expect, it } from "vitest";

import type { CommonModule } from "../common/module";
import { errorText } from "./errors";
import { sharedLibraryOf } from "./shared_library";

// A module whose functions record their JSON-text arguments and answer as the real one does.
function moduleAnswering(answers: Record<string, (...args: unknown[]) => unknown>) {
  const seen: { name: string; args: string[] }[] = [];
  const module: Record<string, unknown> = {
    parse_window_label: () => "",
    stringify_window_label: () => "",
  };
  for (const [name, answer] of Object.entries(answers)) {
    module[name] = (...args: string[]) => {
      seen.push({ name, args });
      try {
        return JSON.stringify({ ok: answer(...args.map((arg) => JSON.parse(arg) as unknown)) ?? null });
      } catch (error) {
        return JSON.stringify({ error: String(error) });
      }
    };
  }
  return { module: module as unknown as CommonModule, seen };
}

describe("the shared library's operations", () => {
  it("pass every argument as JSON text and answer the value", () => {
    const { module, seen } = moduleAnswering({
      apply_session_state_transform: (name, state, args) => ({ name, state, args }),
    });
    const answer = sharedLibraryOf(module).applySessionTransform("startTimer", { root: {} }, ["t", 5]);
    expect(answer).toEqual({ name: "startTimer", state: { root: {} }, args: ["t", 5] });
    expect(seen[0]?.args).toEqual(['"startTimer"', '{"root":{}}', '["t",5]']);
  });

  it("throw the module's error text, so callers show it as it is", () => {
    const { module } = moduleAnswering({
      validate_cue_state: () => {
        throw "cue id must be a UUID";
      },
    });
    let thrown: unknown;
    try {
      sharedLibraryOf(module).validateCueState({});
    } catch (error) {
      thrown = error;
    }
    expect(thrown).toBe("cue id must be a UUID");
    expect(errorText(thrown)).toBe("cue id must be a UUID");
  });

  it("say which operation a module lacks", () => {
    const { module } = moduleAnswering({});
    expect(() => sharedLibraryOf(module).defaultWidgets()).toThrow("The shared library has no operation get_default_widgets");
  });

  it.each([
    { thrown: "text", shown: "text" },
    { thrown: new Error("message"), shown: "message" },
    { thrown: 42, shown: "An unexpected error occurred" },
    { thrown: { code: 1 }, shown: "An unexpected error occurred" },
  ])("a thrown $thrown is shown as $shown", ({ thrown, shown }) => {
    expect(errorText(thrown)).toBe(shown);
  });
});
