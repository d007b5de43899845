// Snapping a dragged cue to its neighbours: its left edge to the nearest
// left edge, its middle to the nearest middle (or, with vertical snapping
// off, only to cues of its own link group) and to the height of its own page
// destination; then limits that keep it on the pages. All values are screen
// pixels in one frame.

export const SNAP_DISTANCE = 15;

export interface SnapCandidate {
  cueId: string;
  left: number;
  middle: number;
}

export interface DraggedBox {
  left: number;
  middle: number;
  width: number;
  height: number;
}

export interface SnapInput {
  dragged: DraggedBox;
  candidates: readonly SnapCandidate[];
  horizontal: boolean;
  vertical: boolean;
  // The dragged cue's link group (counted even with vertical snapping off).
  group: ReadonlySet<string>;
  // The screen y of the dragged cue's own page destination.
  destinationY?: number;
}

export interface Snap {
  dx: number;
  dy: number;
  guideX?: number;
  guideY?: number;
}

function nearest(target: number, values: readonly number[]): number | undefined {
  let best: number | undefined;
  for (const value of values) {
    const distance = Math.abs(value - target);
    if (distance <= SNAP_DISTANCE && (best === undefined || distance < Math.abs(best - target))) best = value;
  }
  return best;
}

export function snapDraggedCue(input: SnapInput): Snap {
  const { dragged, candidates } = input;
  const snap: Snap = { dx: 0, dy: 0 };
  if (input.horizontal) {
    const x = nearest(dragged.left, candidates.map((candidate) => candidate.left));
    if (x !== undefined) {
      snap.dx = x - dragged.left;
      snap.guideX = x;
    }
  }
  const middles = candidates.filter((candidate) => input.vertical || input.group.has(candidate.cueId)).map((c) => c.middle);
  if (input.destinationY !== undefined) middles.push(input.destinationY);
  const y = nearest(dragged.middle, middles);
  if (y !== undefined) {
    snap.dy = y - dragged.middle;
    snap.guideY = y;
  }
  return snap;
}

export interface DragLimits {
  // The middle stays between these.
  top: number;
  bottom: number;
  // The body stays between these.
  left: number;
  right: number;
}

// The correction that keeps the dragged box inside its limits.
export function limitDraggedCue(dragged: DraggedBox, limits: DragLimits): { dx: number; dy: number } {
  const half = dragged.height / 2;
  const middle = Math.min(Math.max(dragged.middle, limits.top + half), limits.bottom - half);
  const maxLeft = Math.max(limits.left, limits.right - dragged.width);
  const left = Math.min(Math.max(dragged.left, limits.left), maxLeft);
  return { dx: left - dragged.left, dy: middle - dragged.middle };
}

// How fast the view scrolls while a drag nears an edge: up to 12 px per
// frame sideways within 2 % of the width (at least 1 px) and no more than
// 10 px above or below the view; vertically within the top and bottom 20 %.
export const EDGE_SCROLL_MAX = 12;

export function edgeScrollStep(pointer: { x: number; y: number }, view: { width: number; height: number }): { dx: number; dy: number } {
  let dx = 0;
  let dy = 0;
  const band = Math.max(1, view.width * 0.02);
  if (pointer.y >= -10 && pointer.y <= view.height + 10) {
    if (pointer.x <= band) dx = -EDGE_SCROLL_MAX * Math.min(1, (band - pointer.x) / band);
    else if (pointer.x >= view.width - band) dx = EDGE_SCROLL_MAX * Math.min(1, (pointer.x - (view.width - band)) / band);
  }
  const zone = view.height * 0.2;
  if (pointer.y <= zone) dy = -EDGE_SCROLL_MAX * Math.min(1, (zone - pointer.y) / zone);
  else if (pointer.y >= view.height - zone) dy = EDGE_SCROLL_MAX * Math.min(1, (pointer.y - (view.height - zone)) / zone);
  return { dx: Math.round(dx), dy: Math.round(dy) };
}
