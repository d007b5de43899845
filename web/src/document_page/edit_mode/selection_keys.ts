// Shift+ArrowDown / Shift+ArrowUp in edit mode: the visible cue after (or
// before) the last selected cue joins the selection, or, when it is
// selected already, the last selected cue leaves it.
import { categoriesWithVisibility } from "../../replica/selectors";
import { nextVisibleCue, previousVisibleCue } from "../../replica/visible_cues";
import type { EditDeps } from "./use_edit_deps";

export function selectionKey(deps: EditDeps, event: KeyboardEvent): boolean {
  if (!event.shiftKey || (event.key !== "ArrowDown" && event.key !== "ArrowUp")) return false;
  const show = deps.replica.readShow();
  const categories = categoriesWithVisibility(show, deps.replica.activeUserKey());
  const selected = deps.session.editSelection.getSelectedCues();
  const step = event.key === "ArrowDown" ? nextVisibleCue : previousVisibleCue;
  const target = step(show.cues, categories, selected);
  if (!target) return true;
  if (selected.includes(target.id)) deps.session.editSelection.deselectCues([selected.at(-1)!]);
  else deps.session.editSelection.setSelectedCues([...selected, target.id]);
  return true;
}
