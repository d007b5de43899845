// Where the script view goes when performance mode follows a cue: the
// user's follow mode and jump position decide whether it turns the page,
// scrolls so the cue lands at the jump position, or stays put.
import { PERFORMANCE_FOLLOW_MODES } from "../export_settings";
import { isFiniteNumber } from "../json";

export type FollowMode = (typeof PERFORMANCE_FOLLOW_MODES)[number];

export const FOLLOW_EDGE_PX = 25;
export const FOLLOW_INSET_PX = 50;

export function readFollowMode(value: unknown): FollowMode {
  return (PERFORMANCE_FOLLOW_MODES as readonly unknown[]).includes(value) ? (value as FollowMode) : "alwaysFollow";
}

// 0 (the cue lands near the top) to 1 (near the bottom); missing or not finite reads as 0.
export function readJumpPosition(value: unknown): number {
  return isFiniteNumber(value) ? Math.min(Math.max(value, 0), 1) : 0;
}

export interface FollowInput {
  mode: FollowMode;
  jumpPosition: number;
  // The visible part of the content: its top (the scroll offset) and height.
  viewTop: number;
  viewHeight: number;
  // Content y of the followed cue and of the other cues of its group.
  cueY: number;
  groupYs: readonly number[];
  cuePage: number;
  currentPage: number;
}

export type FollowPlan = { kind: "stay" } | { kind: "page"; page: number } | { kind: "scroll"; top: number };

export function planFollow(input: FollowInput): FollowPlan {
  const { mode, viewTop, viewHeight } = input;
  if (mode === "manualScrolling") return { kind: "stay" };
  if (mode === "pageByPage") return input.cuePage === input.currentPage ? { kind: "stay" } : { kind: "page", page: input.cuePage };
  const positions = [input.cueY, ...input.groupYs.filter((y) => y !== input.cueY)];
  const outOfView = positions.some((y) => y - viewTop <= FOLLOW_EDGE_PX || y - viewTop >= viewHeight - FOLLOW_EDGE_PX);
  if (mode === "jumpWhenOffScreen" && !outOfView) return { kind: "stay" };
  const h = input.jumpPosition;
  let top = input.cueY - (FOLLOW_INSET_PX * (1 - h) + h * (viewHeight - FOLLOW_INSET_PX));
  if (positions.length > 1) {
    const spanTop = Math.min(...positions) - FOLLOW_EDGE_PX;
    const spanBottom = Math.max(...positions) + FOLLOW_EDGE_PX;
    if (spanBottom - spanTop <= viewHeight) {
      if (spanTop < top) top = spanTop;
      else if (spanBottom > top + viewHeight) top = spanBottom - viewHeight;
    }
  }
  return { kind: "scroll", top: Math.max(0, top) };
}
