// @vitest-environment jsdom
import { beforeEach, describe, expect, it } from "vitest";

import { tabAcrossRows } from "./row_focus";

// Rows of the cues a, b, c standing in the document as c, a, b (their
// slots), each with a check box and two buttons; a's last button is disabled.
function rowsInSlotOrder(): HTMLElement {
  document.body.innerHTML = `
    <button id="before">before</button>
    <div id="rows">
      ${["c", "a", "b"]
        .map(
          (cue) => `<div data-row-cue="${cue}" id="row-${cue}">
            <input type="checkbox" id="${cue}-check" />
            <button id="${cue}-go">go</button>
            <button id="${cue}-delete" ${cue === "a" ? "disabled" : ""}>delete</button>
          </div>`,
        )
        .join("")}
    </div>
    <button id="after">after</button>`;
  return document.getElementById("rows")!;
}

describe("Tab across the table's rows in cue order", () => {
  let rows: HTMLElement;
  beforeEach(() => {
    rows = rowsInSlotOrder();
  });
  const place = () => ({ rowIds: ["a", "b", "c"], rowElement: (id: string) => document.getElementById(`row-${id}`), rows });

  it.each([
    { name: "Tab on a row's last control goes to the next cue's first", from: "b-delete", backwards: false, moved: true, focus: "c-check" },
    { name: "a disabled control does not count as the row's last", from: "a-go", backwards: false, moved: true, focus: "b-check" },
    { name: "Shift+Tab on a row's first control goes to the previous cue's last", from: "b-check", backwards: true, moved: true, focus: "a-go" },
    { name: "inside a row the key keeps its own handling", from: "b-check", backwards: false, moved: false, focus: "b-check" },
    { name: "from the last cue's row, the rows' last control in the document, to leave the table", from: "c-delete", backwards: false, moved: false, focus: "b-delete" },
    { name: "from the first cue's row backwards, the rows' first control in the document", from: "a-check", backwards: true, moved: false, focus: "c-check" },
  ])("$name", ({ from, backwards, moved, focus }) => {
    const start = document.getElementById(from)!;
    start.focus();
    expect(tabAcrossRows(start, backwards, place())).toBe(moved);
    expect(document.activeElement?.id).toBe(focus);
  });

  it("leaves a row whose neighbour is not drawn to the key's own handling", () => {
    const start = document.getElementById("b-delete")!;
    start.focus();
    expect(tabAcrossRows(start, false, { ...place(), rowElement: (id) => (id === "c" ? null : document.getElementById(`row-${id}`)) })).toBe(false);
    expect(document.activeElement?.id).toBe("b-delete");
  });
});
