// Performance mode's scrolling of the script view: following a called or
// stepped-to cue as the user's follow settings say, and bringing the
// selection into view ("g") in the script or the table view.
import { categoriesWithVisibility, selectCurrentWindow, selectUserSettings } from "../../replica/selectors";
import type { DocumentReplica } from "../../replica/replica";
import { planFollow, readFollowMode, readJumpPosition, type FollowMode } from "../../replica/performance/follow";
import type { Cue } from "../../replica/types";
import { isPagePoint } from "../../replica/destinations";
import { TABLE_ROW_HEIGHT, TABLE_SCROLL_AREA_ID } from "../shell/page_actions";
import { goToPage } from "../script_view/navigation";
import { measurePageLayout, pdfPointToContent } from "../viewer/page_layout";
import type { ViewContext } from "../viewer/view_context";

export interface FollowSettings {
  mode: FollowMode;
  jumpPosition: number;
  inPdfView: boolean;
}

export function followSettings(replica: DocumentReplica): FollowSettings {
  const show = replica.readShow();
  const key = replica.activeUserKey();
  const user = selectUserSettings(show, key);
  return {
    mode: readFollowMode(user?.performanceCueFollowMode),
    jumpPosition: readJumpPosition(user?.performanceCueJumpPosition),
    inPdfView: selectCurrentWindow(show, key) !== "table",
  };
}

// Scrolls the script view to `cue` with the other cues of its group (each drawn or not).
export function followCueInView(context: ViewContext, cue: Cue, others: readonly Cue[], mode: FollowMode, jumpPosition: number): void {
  if (!isPagePoint(cue.cuePosition)) return;
  const layout = measurePageLayout(context.viewer);
  const yOf = (other: Cue) => (isPagePoint(other.cuePosition) ? pdfPointToContent(layout, other.cuePosition)?.y : undefined);
  const cueY = yOf(cue);
  if (cueY === undefined) return;
  const { frame } = context;
  const plan = planFollow({
    mode,
    jumpPosition,
    viewTop: frame.scrollTop,
    viewHeight: frame.clientHeight,
    cueY,
    groupYs: others.map(yOf).filter((y): y is number => y !== undefined),
    cuePage: cue.cuePosition.page,
    currentPage: context.viewer.currentPage,
  });
  if (plan.kind === "page") goToPage(context, plan.page);
  else if (plan.kind === "scroll") frame.scrollTo({ top: plan.top, behavior: "smooth" });
}

// The table view: the cue's row (among cues of categories not hidden) centred at the jump position.
export function scrollTableToCue(replica: DocumentReplica, cueId: string, jumpPosition: number): void {
  const area = document.getElementById(TABLE_SCROLL_AREA_ID);
  if (!area) return;
  const show = replica.readShow();
  const hidden = new Set(
    categoriesWithVisibility(show, replica.activeUserKey())
      .filter((category) => !category.visible)
      .map((category) => category.id),
  );
  const row = show.cues.filter((cue) => !hidden.has(cue.cueCategory)).findIndex((cue) => cue.id === cueId);
  if (row < 0) return;
  const h = jumpPosition;
  const centre = TABLE_ROW_HEIGHT * (1 - h) + h * (area.clientHeight - TABLE_ROW_HEIGHT);
  area.scrollTo({ top: Math.max(0, row * TABLE_ROW_HEIGHT + TABLE_ROW_HEIGHT / 2 - centre), behavior: "smooth" });
}
