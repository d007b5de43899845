import { describe, expect, it } from "vitest";

import { arrowOpacity, arrowPath, linkTrunkX, trunkFraction } from "./arrow_paths";
import { PAGE_TO_SCREEN } from "./constants";
import { isBetween, clampCuePosition, lineBox, pageGap, pdfPointsToPixels, pixelsToPdfPoints, wrapAcrossPages } from "./geometry";
import { planCueGeometryRepair } from "./geometry_repair";
import { cue } from "./testing/builders";

const fivePages = { heights: [800, 800, 800, 800, 800], widths: [600, 600, 600, 600, 600] };
const gap = pageGap(1);

describe("page and screen coordinates", () => {
  it("turn y over (pages count up from the bottom) and scale by 1123/842", () => {
    expect(pdfPointsToPixels({ x: 842, y: 0 }, 842)).toEqual({ x: 1123, y: 1123 });
    const back = pixelsToPdfPoints(pdfPointsToPixels({ x: 12.5, y: 700 }, 800, 1.5), 800, 1.5);
    expect(back.x).toBeCloseTo(12.5);
    expect(back.y).toBeCloseTo(700);
  });

  it.each([
    { name: "above the top of page 3 lands near the bottom of page 2", from: { x: 10, y: 810, page: 3 }, page: 2, y: 10 - gap },
    { name: "below the bottom of page 2 lands near the top of page 3", from: { x: 10, y: -10, page: 2 }, page: 3, y: 790 + gap },
    { name: "above page 1 becomes the top of page 1", from: { x: 10, y: 1000, page: 1 }, page: 1, y: 800 },
    { name: "below the last page becomes its bottom", from: { x: 10, y: -50, page: 5 }, page: 5, y: 0 },
  ])("a point $name", ({ from, page, y }) => {
    const moved = wrapAcrossPages(from, fivePages, gap);
    expect(moved.page).toBe(page);
    expect(moved.y).toBeCloseTo(y);
  });

  it("clamps x into the page it ends on", () => {
    expect(wrapAcrossPages({ x: 900, y: 10, page: 1 }, fivePages, gap).x).toBe(600);
    expect(wrapAcrossPages({ x: -4, y: 10, page: 1 }, fivePages, gap).x).toBe(0);
  });

  it("keeps a marker at least half its height inside a page, moving it to the nearer page", () => {
    expect(clampCuePosition({ x: 5, y: 795, page: 2 }, fivePages, 40, gap)).toEqual({ x: 5, y: 780, page: 2 });
    const inGap = clampCuePosition({ x: 5, y: -2, page: 2 }, fivePages, 40, gap);
    expect(inGap).toEqual({ x: 5, y: 20, page: 2 });
  });

  it("with unknown page heights only uses the cue's own page", () => {
    const partial = { heights: [800, 0, 0], widths: [600, 0, 0] };
    expect(clampCuePosition({ x: 700, y: 799, page: 1 }, partial, 40, gap)).toEqual({ x: 600, y: 780, page: 1 });
    expect(clampCuePosition({ x: 700, y: 5, page: 9 }, partial, 40, gap)).toEqual({ x: 700, y: 5, page: 3 });
  });

  it("a value lies between two others in either order, ends included", () => {
    expect([isBetween(5, 1, 9), isBetween(5, 9, 1), isBetween(1, 1, 9), isBetween(0, 1, 9)]).toEqual([true, true, true, false]);
  });

  it("a line's box covers the stroke; a nearly vertical line has no horizontal length", () => {
    expect(lineBox({ x: 10, y: 0 }, { x: 10.2, y: 30 }, 2)).toEqual({ left: 9, top: -1, width: 2, height: 32, vertical: true });
    expect(lineBox({ x: 30, y: 5 }, { x: 10, y: 5 }, 4)).toMatchObject({ left: 8, width: 24, vertical: false });
  });
});

describe("arrow drawing rules", () => {
  it("spreads page-destination trunks over the right tenth, the same on every redraw", () => {
    for (const id of ["a", "00000000-0000-4000-8000-000000000001", "zzzz", ""]) {
      const fraction = trunkFraction(id);
      expect(fraction).toBeGreaterThanOrEqual(0.9);
      expect(fraction).toBeLessThanOrEqual(0.99);
      expect(trunkFraction(id)).toBe(fraction);
    }
    expect(trunkFraction("a")).toBeCloseTo(0.9 + ((97 * 7) % 10) / 100);
  });

  it("keeps a link's trunk left of the label", () => {
    expect(linkTrunkX({ x: 100, y: 0 }, { x: 300, y: 0 }, 90)).toBe(78);
    expect(linkTrunkX({ x: 100, y: 0 }, { x: 20, y: 0 })).toBe(60);
    expect(arrowPath({ x: 1, y: 2 }, { x: 5, y: 6 }, 3)).toBe("M 1 2 L 3 2 L 3 6 L 5 6");
  });

  it.each([
    { mode: "performanceMode", complete: true, opacity: 0.5 },
    { mode: "editMode", complete: true, opacity: 1 },
    { mode: "performanceMode", complete: false, opacity: 1 },
  ])("in $mode a complete=$complete arrow is drawn at $opacity", ({ mode, complete, opacity }) => {
    expect(arrowOpacity(mode, complete, false)).toBe(opacity);
  });
});

describe("cue geometry repair", () => {
  const repair = (cues: ReturnType<typeof cue>[]) => planCueGeometryRepair(cues, fivePages, 1);

  it("moves a cue off a page the PDF does not have onto the last page, inside it", () => {
    const [fix] = repair([cue("a", { cuePosition: { x: 20, y: 300, page: 7 } })]);
    expect(fix?.position).toEqual({ x: 20, y: 300, page: 5 });
  });

  it.each([
    { name: "not an object", position: "x", page: 1 },
    { name: "a fractional page", position: { x: 1, y: 1, page: 2.6 }, page: 3 },
    { name: "below its page (the next page is nearer)", position: { x: 1, y: -30, page: 2 }, page: 3 },
    { name: "NaN coordinates", position: { x: Number.NaN, y: 10, page: 1 }, page: 1 },
  ])("rebuilds a position that is $name", ({ position, page }) => {
    const [fix] = repair([cue("a", { cuePosition: position as never })]);
    const marker = (50 / PAGE_TO_SCREEN) / 2;
    expect(fix?.position.page).toBe(page);
    expect(fix!.position.y).toBeGreaterThanOrEqual(marker - 1e-9);
    expect(Number.isFinite(fix!.position.x)).toBe(true);
  });

  it.each([
    { name: "a page destination on page 7", destination: { pagePosition: { x: 1, y: 1, page: 7 }, highlightPosition: null }, after: null },
    { name: "a link to a deleted cue", destination: { cueId: "gone" }, after: null },
    { name: "a link to itself", destination: { cueId: "a" }, after: null },
    { name: "a string", destination: "somewhere", after: null },
    { name: "an object of no known shape", destination: { foo: 1 }, after: null },
    {
      name: "a point off its page (clamped) with a highlight elsewhere (dropped)",
      destination: { pagePosition: { x: 900, y: 10, page: 2 }, highlightPosition: { x: 1, y: 1, page: 3 } },
      after: { pagePosition: { x: 600, y: 10, page: 2 }, highlightPosition: null },
    },
  ])("repairs $name", ({ destination, after }) => {
    const [fix] = repair([cue("a", { cueDestination: destination }), cue("b")]);
    expect(fix?.cueId).toBe("a");
    expect(fix?.destination).toEqual(after);
  });

  it("leaves sound cues alone and needs a known page height", () => {
    const sound = [
      cue("a", { cuePosition: { x: 5, y: 100, page: 2 }, cueDestination: { cueId: "b" } }),
      cue("b", { cueDestination: { pagePosition: { x: 5, y: 5, page: 1 }, highlightPosition: { x: 6, y: 6, page: 1 } } }),
    ];
    expect(repair(sound)).toEqual([]);
    expect(planCueGeometryRepair([cue("a", { cuePosition: { x: 0, y: 0, page: 9 } })], { heights: [0], widths: [0] }, 1)).toEqual([]);
  });
});
