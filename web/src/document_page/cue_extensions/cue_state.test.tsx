// @vitest-environment jsdom
import { act, render, screen } from "@testing-library/react";
import { describe, expect, it } from "vitest";

import { useCueState } from "./cue_state";

// A control that shows what it holds for its cue and counts its draws.
function harness() {
  const seen: { set?: (value: string) => void; draws: number } = { draws: 0 };
  function Control({ cueId }: { cueId: string }) {
    const [value, set] = useCueState(cueId, "closed");
    seen.draws += 1;
    if (!seen.set) seen.set = set;
    return <p>{`${cueId} ${value}`}</p>;
  }
  return { seen, Control };
}

describe("state that belongs to one cue", () => {
  it("starts afresh for another cue, and a setter kept from the earlier cue changes nothing", () => {
    const { seen, Control } = harness();
    const { rerender } = render(<Control cueId="a" />);
    const setForA = seen.set!;
    act(() => setForA("open"));
    expect(screen.getByText("a open")).toBeTruthy();
    rerender(<Control cueId="b" />);
    expect(screen.getByText("b closed")).toBeTruthy();
    act(() => setForA("open"));
    expect(screen.getByText("b closed")).toBeTruthy();
    rerender(<Control cueId="a" />);
    expect(screen.getByText("a closed")).toBeTruthy();
  });

  it("redraws only when the value changes", () => {
    const { seen, Control } = harness();
    render(<Control cueId="a" />);
    const drawn = seen.draws;
    act(() => seen.set!("closed"));
    expect(seen.draws).toBe(drawn);
    act(() => seen.set!("open"));
    expect(seen.draws).toBe(drawn + 1);
    act(() => seen.set!("open"));
    expect(seen.draws).toBe(drawn + 1);
  });
});
