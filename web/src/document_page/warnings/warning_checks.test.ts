// The page's warning checks: requests before a check runs merge into one
// check of the show as it is then; ignoring sets a warning's flag at once.
import { describe, expect, it } from "vitest";

import { cue, show } from "../../replica/testing/builders";
import { CueWarningChecks, warningCheckInput } from "./warning_checks";

describe("warning checks", () => {
  it("merge requests into one check of the latest show", () => {
    const pending: (() => void)[] = [];
    const checks = new CueWarningChecks((run) => pending.push(run));
    let state = show([cue("a", { cueNumber: "1" }), cue("b", { cueNumber: "2", cuePosition: { x: 0, y: -50, page: 1 } })]);
    let reads = 0;
    checks.connect(() => {
      reads++;
      return warningCheckInput(state);
    });
    checks.schedule();
    checks.schedule();
    state = show([cue("a", { cueNumber: "2" }), cue("b", { cueNumber: "2", cuePosition: { x: 0, y: -50, page: 1 } })]);
    checks.schedule();
    expect(pending).toHaveLength(1);
    pending.shift()!();
    expect(reads).toBe(1);
    expect(Object.keys(checks.warnings.get())).toEqual(["a-duplicateCueNumber", "b-duplicateCueNumber"]);
    checks.schedule();
    expect(pending).toHaveLength(1);
  });

  it("leave out disabled kinds and set the ignored flag at once", () => {
    const checks = new CueWarningChecks((run) => run());
    const state = show([cue("a", { cueNumber: "1" }), cue("b", { cueNumber: "1", cuePosition: { x: 0, y: -50, page: 1 } })]);
    state.settings.disabledWarningTypes = ["cueNumberOutOfOrder"];
    checks.connect(() => warningCheckInput(state));
    checks.schedule();
    expect(Object.keys(checks.warnings.get())).toEqual(["a-duplicateCueNumber", "b-duplicateCueNumber"]);
    checks.setWarningIgnored("a", "duplicateCueNumber", true);
    expect(checks.warnings.get()["a-duplicateCueNumber"]!.ignored).toBe(true);
    checks.setWarningIgnored("a", "obscuredCue", true);
    expect(Object.keys(checks.warnings.get())).toHaveLength(2);
  });
});
