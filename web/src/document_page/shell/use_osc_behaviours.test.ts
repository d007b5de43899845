import { describe, expect, it } from "vitest";

import type { OscUiBehavior } from "../../bridge/payloads";
import type { AppLogger } from "../../bridge/log/app_logger";
import type { OscBehaviour } from "../slots";
import { applyOscBehaviour } from "./use_osc_behaviours";

describe("OSC behaviours in the script page", () => {
  it("logs a behaviour that fails as not applied and carries out the next one; unknown names run nothing", () => {
    const warnings: unknown[][] = [];
    const logger: AppLogger = { debug: () => {}, info: () => {}, warn: (...values) => void warnings.push(values), error: () => {} };
    const ran: string[] = [];
    const failure = new Error("no page lies there");
    const behaviours: Record<string, OscBehaviour> = {
      addCueInView: () => {
        throw failure;
      },
      nextPage: (request) => void ran.push(`nextPage ${String(request.steps)}`),
    };
    const requests = [
      { behavior: "addCueInView", cueCategory: "LX" },
      { behavior: "nextPage", steps: 2 },
      { behavior: "toString" },
      null,
    ] as (OscUiBehavior | null)[];
    for (const request of requests) applyOscBehaviour(behaviours, request, logger);
    expect(ran).toEqual(["nextPage 2"]);
    expect(warnings).toEqual([
      ["OSC UI behaviour could not be applied", failure],
      ["Ignored an OSC request the page does not know:", "toString"],
      ["Ignored an OSC request the page does not know:", undefined],
    ]);
  });
});
