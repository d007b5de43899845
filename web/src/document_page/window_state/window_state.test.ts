import { describe, expect, it } from "vitest";

import {
  forceCloseFullscreenModal,
  initialWindowState,
  setFullscreenModal,
  setFullscreenModalBusy,
  setGoToCuePopover,
  setPdfAnnotationModeActive,
  setSearchPopover,
  startFollowingCursor,
  stopFollowingCursor,
  toggleFullscreenModal,
  type WindowState,
} from "./window_state";

const state = (changes: Partial<WindowState> = {}): WindowState => ({ ...initialWindowState, ...changes });

describe("the full-screen modal slot", () => {
  it("keeps a busy modal and remembers the request; clearing busy shows it", () => {
    const busy = setFullscreenModalBusy(setFullscreenModal(state(), "merge"), true);
    const asked = setFullscreenModal(busy, "settings", { settingsSection: "warnings" });
    expect([asked.currentFullscreenModal, asked.pendingFullscreenModal]).toEqual(["merge", "settings"]);
    expect(setFullscreenModal(asked, "none").currentFullscreenModal).toBe("merge");
    const freed = setFullscreenModalBusy(asked, false);
    expect([freed.currentFullscreenModal, freed.pendingFullscreenModal, freed.fullscreenModalBusy]).toEqual(["settings", null, false]);
  });

  it("a forced close shows the pending modal, clears busy and drops what the next modal does not use", () => {
    const open = setFullscreenModal(state(), "renumberCuesInCategory", { renumberCategory: { id: "lx", name: "Lighting" } });
    const pending = setFullscreenModal(setFullscreenModalBusy(open, true), "exportTable");
    const closed = forceCloseFullscreenModal(pending);
    expect([closed.currentFullscreenModal, closed.fullscreenModalBusy, closed.renumberCategory]).toEqual(["exportTable", false, null]);
    expect(forceCloseFullscreenModal(setFullscreenModal(state(), "settings", { settingsSection: "osc" })).activeSettingsSection).toBeNull();
  });

  it("stores the settings section and the dialogs' inputs, and drops the section on close", () => {
    const settings = setFullscreenModal(state(), "settings", { settingsSection: "osc" });
    expect(settings.activeSettingsSection).toBe("osc");
    expect(setFullscreenModal(settings, "none").activeSettingsSection).toBeNull();
    const paste = setFullscreenModal(state(), "pasteCues", { pasteCues: [{ id: "a" }], pasteMissingTimerNames: ["T"] });
    expect([paste.pasteCues, paste.pasteMissingTimerNames]).toEqual([[{ id: "a" }], ["T"]]);
    expect(toggleFullscreenModal(toggleFullscreenModal(state(), "aboutShowFile"), "aboutShowFile").currentFullscreenModal).toBe("none");
  });

  it("opening a modal ends the arrow being drawn", () => {
    const drawing = startFollowingCursor(state(), "cue");
    const opened = setFullscreenModal(drawing, "merge");
    expect([opened.pdfInteractionMode, opened.cueArrowFollowingCursor]).toEqual(["none", null]);
  });
});

describe("the pointer's interaction modes", () => {
  it("starts an arrow only while no modal or box is open", () => {
    expect(startFollowingCursor(state({ searchPopover: true }), "cue").pdfInteractionMode).toBe("none");
    const drawing = startFollowingCursor(state({ cueArrowHoveredCueId: "x", tempPageNumber: 3 }), "cue");
    expect([drawing.pdfInteractionMode, drawing.cueArrowFollowingCursor, drawing.cueArrowHoveredCueId, drawing.tempPageNumber]).toEqual([
      "cueArrow",
      "cue",
      null,
      null,
    ]);
    expect(stopFollowingCursor(drawing).pdfInteractionMode).toBe("none");
    expect(stopFollowingCursor(state({ pdfInteractionMode: "pdfAnnotation" })).pdfInteractionMode).toBe("pdfAnnotation");
  });

  it("annotating ends the arrow, and is refused while a box is open", () => {
    const annotating = setPdfAnnotationModeActive(startFollowingCursor(state(), "cue"), true);
    expect([annotating.pdfInteractionMode, annotating.cueArrowFollowingCursor]).toEqual(["pdfAnnotation", null]);
    expect(setPdfAnnotationModeActive(state({ goToCuePopover: true }), true).pdfInteractionMode).toBe("none");
    expect(setPdfAnnotationModeActive(annotating, false).pdfInteractionMode).toBe("none");
  });

  it("the go-to-cue and Find boxes close each other and end the interaction", () => {
    const find = setSearchPopover(startFollowingCursor(state(), "cue"), true);
    expect([find.searchPopover, find.pdfInteractionMode]).toEqual([true, "none"]);
    const goTo = setGoToCuePopover(find, true);
    expect([goTo.goToCuePopover, goTo.searchPopover]).toEqual([true, false]);
  });
});
