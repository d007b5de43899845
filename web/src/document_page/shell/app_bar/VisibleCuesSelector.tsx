// Which categories the user sees: the short hands of the visible ones, and a
// menu in which a click cycles a category visible → hidden → skipped.
import { categoriesWithVisibility } from "../../../replica/selectors";
import { useShow, useShowActions } from "../../hooks";
import { EyeIcon } from "../../script_view/icons";
import { Popover } from "./Popover";

const NEXT_VISIBILITY: Record<string, string> = { visible: "hidden", hidden: "skipped", skipped: "visible" };
const VISIBILITY_NAME: Record<string, string> = { visible: "Visible", hidden: "Hidden", skipped: "Skipped" };

export function VisibleCuesSelector() {
  const categories = useShow(categoriesWithVisibility);
  const actions = useShowActions();
  const shown = categories.filter((category) => category.visible);
  return (
    <Popover
      className="visible-cues"
      title="Visible cue categories"
      label={
        <span className="visible-cues-label">
          <EyeIcon size={16} />
          {shown.length === 0 ? (
            <span className="visible-cues-none">No visible categories</span>
          ) : (
            shown.map((category) => (
              <span key={category.id} className="visible-cues-chip" style={{ opacity: category.visibility === "skipped" ? 0.5 : 1 }}>
                {category.shortHand}
              </span>
            ))
          )}
        </span>
      }
    >
      {() => (
        <ul className="menu-list" role="menu">
          {categories.map((category) => {
            const visibility = category.visibility in NEXT_VISIBILITY ? category.visibility : "visible";
            return (
              <li key={category.id} role="none">
                <button
                  type="button"
                  role="menuitem"
                  className="menu-item"
                  title={`${VISIBILITY_NAME[visibility]} — click to change`}
                  onClick={() => actions.setCueCategoryVisibility(category.id, NEXT_VISIBILITY[visibility]!)}
                >
                  <span className="category-swatch" style={{ background: category.color }} />
                  <span className="menu-item-text">{category.fullName}</span>
                  <span className="menu-item-detail" data-visibility={visibility}>
                    {VISIBILITY_NAME[visibility]}
                  </span>
                </button>
              </li>
            );
          })}
        </ul>
      )}
    </Popover>
  );
}
