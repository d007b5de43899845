import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { formatLogLine, formatLogValue } from "./log_format";
import { LogForwarder, RATE_LIMIT_NOTICE } from "./log_forwarder";
import { createAppLogger } from "./app_logger";

function named() {
  return 1;
}

describe("log values as text", () => {
  const cyclic: Record<string, unknown> = { name: "loop" };
  cyclic.self = cyclic;
  const error = new Error("disk full");
  error.stack = "Error: disk full\n    at save (page.js:1:1)";
  const stackless = new Error("no stack");
  stackless.stack = "";

  it.each([
    ["a string as it is", "plain \"text\"", 'plain "text"'],
    ["an error as its stack", error, "Error: disk full\n    at save (page.js:1:1)"],
    ["an error without stack as its message", stackless, "no stack"],
    ["an object as JSON", { a: [1, null] }, '{"a":[1,null]}'],
    ["a number as JSON", 1.5, "1.5"],
    ["a cyclic object as plain text", cyclic, "[object Object]"],
    ["undefined as plain text", undefined, "undefined"],
    ["a function as plain text", named, String(named)],
    ["a BigInt as plain text", 10n, "10"],
    ["a 500-character string whole", "x".repeat(500), "x".repeat(500)],
    ["a 600-character string cut to 500 and an ellipsis", "y".repeat(600), `${"y".repeat(500)}…`],
    ["a symbol as plain text", Symbol("s"), "Symbol(s)"],
  ])("gives %s", (_name, value, text) => {
    expect(formatLogValue(value)).toBe(text);
  });

  it("cuts each value by itself and joins them with single spaces", () => {
    expect(formatLogLine(["a".repeat(501), 2, "b"])).toBe(`${"a".repeat(500)}… 2 b`);
  });
});

describe("forwarding limits", () => {
  let now: number;
  let sent: string[];
  let forwarder: LogForwarder;

  beforeEach(() => {
    now = 1_000_000;
    sent = [];
    forwarder = new LogForwarder({
      now: () => now,
      send: async (level, message) => {
        sent.push(`${level}|${message}`);
      },
    });
  });

  it("sends a warning flood once, then the notice once, then the folded count after a quiet minute", () => {
    for (let i = 0; i < 1000; i++) forwarder.forward("warn", "slow frame");
    expect(sent).toEqual(["warn|slow frame", `warn|${RATE_LIMIT_NOTICE}`]);
    now += 60_001;
    forwarder.forward("warn", "slow frame");
    expect(sent.at(-1)).toBe("warn|slow frame (×100)");
  });

  it("drops the 101st distinct line of a minute with one notice, the 102nd silently, and resumes after the minute", () => {
    for (let i = 1; i <= 102; i++) forwarder.forward("error", `line ${i}`);
    expect(sent).toHaveLength(101);
    expect(sent[99]).toBe("error|line 100");
    expect(sent[100]).toBe(`warn|${RATE_LIMIT_NOTICE}`);
    now += 60_000;
    forwarder.forward("error", "still limited at exactly a minute");
    expect(sent).toHaveLength(101);
    now += 1;
    forwarder.forward("error", "line 103");
    expect(sent.at(-1)).toBe("error|line 103");
  });

  it.each([
    // gaps in ms between four occurrences of one line, and what is sent
    ["three within a minute, the fourth after a quiet minute", [0, 10, 10, 60_000], ["e", "e (×3)"]],
    ["each repeat under a minute after the last keeps holding back", [0, 50_000, 50_000, 50_000], ["e"]],
    ["a repeat a minute apart is sent plainly", [0, 60_000, 60_000, 60_000], ["e", "e", "e", "e"]],
  ])("folds repeats: %s", (_name, gaps, expected) => {
    for (const gap of gaps) {
      now += gap;
      forwarder.forward("error", "e");
    }
    expect(sent).toEqual(expected.map((m) => `error|${m}`));
  });

  it("keeps warnings and errors of one text apart", () => {
    forwarder.forward("warn", "same");
    forwarder.forward("error", "same");
    expect(sent).toEqual(["warn|same", "error|same"]);
  });

  it("forgets held-back repeats older than a minute once it holds more than 500 lines", () => {
    forwarder.forward("warn", "old");
    forwarder.forward("warn", "old"); // held back: would be sent later with (×2)
    for (let i = 0; i < 98; i++) forwarder.forward("warn", `first ${i}`);
    for (let minute = 1; minute <= 5; minute++) {
      now += 60_001;
      for (let i = 0; i < 100; i++) forwarder.forward("warn", `m${minute} ${i}`);
    }
    now += 60_001;
    forwarder.forward("warn", "old");
    expect(sent.at(-1)).toBe("warn|old");
  });

  it("remembers held-back repeats while it holds 500 lines or fewer", () => {
    forwarder.forward("warn", "old");
    forwarder.forward("warn", "old");
    for (let minute = 1; minute <= 4; minute++) {
      now += 60_001;
      for (let i = 0; i < 100; i++) forwarder.forward("warn", `m${minute} ${i}`);
    }
    now += 60_001;
    forwarder.forward("warn", "old");
    expect(sent.at(-1)).toBe("warn|old (×2)");
  });

  it("ignores failing sends, thrown or rejected", () => {
    const failing = new LogForwarder({
      now: () => now,
      send: (_level, message) => {
        if (message === "throws") throw new Error("bridge gone");
        return Promise.reject(new Error("refused"));
      },
    });
    expect(() => failing.forward("error", "throws")).not.toThrow();
    expect(() => failing.forward("error", "rejects")).not.toThrow();
  });
});

describe("the page logger", () => {
  afterEach(() => vi.restoreAllMocks());

  it.each([
    ["debug", false],
    ["info", false],
    ["warn", true],
    ["error", true],
  ] as const)("writes %s to the console, forwarding it: %s", (level, forwarded) => {
    const consoleCall = vi.spyOn(console, level).mockImplementation(() => undefined);
    const lines: string[] = [];
    const forwarder = new LogForwarder({ now: () => 0, send: async (_l, m) => lines.push(m) });
    createAppLogger(forwarder, () => true)[level]("value", { n: 1 });
    expect(consoleCall).toHaveBeenCalledWith("value", { n: 1 });
    expect(lines).toEqual(forwarded ? ['value {"n":1}'] : []);
  });

  it("forwards nothing outside the application", () => {
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    const lines: string[] = [];
    const forwarder = new LogForwarder({ now: () => 0, send: async (_l, m) => lines.push(m) });
    createAppLogger(forwarder, () => false).error("lost");
    expect(lines).toEqual([]);
  });
});
