// What every drawn cue needs to know besides itself, computed once for the
// whole script view: categories, link groups, selection, standby states and
// the mode.
import { createContext, useContext, useMemo, type ReactNode } from "react";

import { linkedCueId } from "../../replica/destinations";
import { linkModel, type LinkModel } from "../../replica/links";
import { categoriesWithVisibility, type CategoryWithVisibility } from "../../replica/selectors";
import type { Cue } from "../../replica/types";
import { useSelection, useSession, useShow, useViewMode } from "../hooks";
import { useWindowState } from "../page_services";
import { selectCueDestinationScale, selectCueScale } from "./cue_selectors";
import { cueLabel, cueNumberText } from "./cue_text";

export interface CueDrawing {
  cues: readonly Cue[];
  cueById: ReadonlyMap<string, Cue>;
  categories: readonly CategoryWithVisibility[];
  categoryById: ReadonlyMap<string, CategoryWithVisibility>;
  links: LinkModel;
  selected: ReadonlySet<string>;
  standbyStates: Readonly<Record<string, unknown>>;
  viewMode: string;
  editing: boolean;
  // The cue an arrow being drawn or a cue being added would land on.
  targetCueId: string | null;
  cueScale: number;
  destinationScale: number;
}

export const CueDrawingContext = createContext<CueDrawing | undefined>(undefined);

export function useCueDrawing(): CueDrawing {
  const drawing = useContext(CueDrawingContext);
  if (!drawing) throw new Error("Cues are drawn only inside the script view");
  return drawing;
}

function useCueDrawingValue(): CueDrawing {
  const cues = useShow((show) => show.cues);
  const categories = useShow(categoriesWithVisibility);
  const cueScale = useShow(selectCueScale);
  const destinationScale = useShow(selectCueDestinationScale);
  const viewMode = useViewMode();
  const { selected } = useSelection();
  const standbyStates = useSession((session) => session.cueStandbyStates);
  const targetCueId = useWindowState((state) => state.cueArrowHoveredCueId);
  // What follows the show alone is kept while only the session changes (a GO).
  const lookups = useMemo(
    () => ({
      cueById: new Map(cues.map((cue) => [cue.id, cue])),
      categoryById: new Map(categories.map((category) => [category.id, category])),
      links: linkModel(cues, categories),
    }),
    [cues, categories],
  );
  return useMemo(
    () => ({
      cues,
      categories,
      ...lookups,
      selected: new Set(selected),
      standbyStates: standbyStates ?? {},
      viewMode,
      editing: viewMode === "editMode",
      targetCueId,
      cueScale,
      destinationScale,
    }),
    [cues, categories, lookups, cueScale, destinationScale, viewMode, selected, standbyStates, targetCueId],
  );
}

// Holds the drawing state, so that its changes (a GO's selection) re-render
// the cues and layers that read it, not the view around them.
export function CueDrawingProvider({ children }: { children: ReactNode }) {
  return <CueDrawingContext.Provider value={useCueDrawingValue()}>{children}</CueDrawingContext.Provider>;
}

// "LX-3" for the cue a cue is linked to (the number alone when its category is unknown).
export function firesWithText(cue: Cue, drawing: CueDrawing): string | undefined {
  const target = linkedCueId(cue.cueDestination);
  const linked = target === undefined ? undefined : drawing.cueById.get(target);
  if (!linked) return undefined;
  const category = drawing.categoryById.get(linked.cueCategory);
  return category ? cueLabel(category, linked) : cueNumberText(linked);
}

// In performance mode (and while arranging it) complete cues and skipped categories fade.
export function isDimmed(cue: Cue, drawing: CueDrawing): boolean {
  if (drawing.editing) return false;
  return drawing.standbyStates[cue.id] === "complete" || drawing.categoryById.get(cue.cueCategory)?.visibility === "skipped";
}
