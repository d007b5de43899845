// The "Cue Categories" section: the show's cue categories with the user's
// visibility of each, their display settings and the extensions new cues get.
import { EXTENSION_KINDS } from "../../replica/actions/cue_extensions";
import type { CueCategorySettings } from "../../replica/types";
import { categoriesWithVisibility, type CategoryWithVisibility } from "../../replica/selectors";
import { useShow, useShowActions } from "../hooks";
import { usePageServices } from "../page_services";
import { MenuButton, SettingsCard } from "./controls";
import { ItemTable } from "./item_table";
import { nextItemColor } from "./sections";

type ShowActions = ReturnType<typeof useShowActions>;

const NEXT_VISIBILITY: Record<string, string> = { visible: "hidden", hidden: "skipped", skipped: "visible" };
const VISIBILITY_TITLE: Record<string, string> = { visible: "Visible", hidden: "Hidden", skipped: "Skipped" };

export const DELETE_CATEGORY_QUESTION =
  "Deleting a cue category will delete all cues using that category. Are you sure you would like to proceed?";

// The display toggles; the two label kinds only while page labels are shown.
function displayToggles(settings: CueCategorySettings) {
  const toggles: { label: string; on: boolean; set: Partial<CueCategorySettings> }[] = [
    { label: "Arrows", on: !settings.arrowsHidden, set: { arrowsHidden: !settings.arrowsHidden } },
    { label: "Page Labels", on: !settings.hidePageLabel, set: { hidePageLabel: !settings.hidePageLabel } },
  ];
  if (!settings.hidePageLabel) {
    toggles.push(
      { label: "Category Labels", on: settings.pageLabelCategory !== false, set: { pageLabelCategory: settings.pageLabelCategory === false } },
      { label: "Number Labels", on: settings.pageLabelNumber !== false, set: { pageLabelNumber: settings.pageLabelNumber === false } },
    );
  }
  toggles.push({ label: "Show Notes", on: !settings.notesHidden, set: { notesHidden: !settings.notesHidden } });
  return toggles;
}

function CategoryCells({ category, actions }: { category: CategoryWithVisibility; actions: ShowActions }) {
  const { id } = category;
  const visibility = VISIBILITY_TITLE[category.visibility] ? category.visibility : "visible";
  const extensions = Array.isArray(category.defaultCueExtensions) ? category.defaultCueExtensions : [];
  return (
    <>
      <td>
        <button
          type="button"
          className="settings-small-button settings-visibility"
          data-visibility={visibility}
          title={`${VISIBILITY_TITLE[visibility]} — click to change`}
          aria-label={`${VISIBILITY_TITLE[visibility]} — click to change`}
          onClick={() => actions.setCueCategoryVisibility(id, NEXT_VISIBILITY[visibility]!)}
        >
          {VISIBILITY_TITLE[visibility]}
        </button>
      </td>
      <td>
        <input aria-label="Full Name" value={category.fullName} onChange={(event) => actions.updateCueCategoryName(id, event.target.value)} />
      </td>
      <td>
        <input
          aria-label="Shorthand"
          className="settings-shorthand"
          maxLength={6}
          value={category.shortHand}
          onChange={(event) => actions.updateCueCategoryShortName(id, event.target.value)}
        />
      </td>
      <td>
        <input type="color" aria-label="Color" value={category.color} onChange={(event) => actions.updateCueCategoryColor(id, event.target.value)} />
      </td>
      <td>
        <MenuButton label="Settings" title="Additional display settings to customize cue categories">
          {displayToggles(category.settings).map((toggle) => (
            <label key={toggle.label} className="settings-menu-item">
              <input
                type="checkbox"
                role="switch"
                checked={toggle.on}
                onChange={() => actions.updateCueCategorySettings(id, { ...category.settings, ...toggle.set })}
              />
              {toggle.label}
            </label>
          ))}
        </MenuButton>
      </td>
      <td>
        <MenuButton label="Extension" title={`Add cue extensions to all new ${category.fullName} cues`}>
          {EXTENSION_KINDS.map((kind) => (
            <label key={kind} className="settings-menu-item">
              <input
                type="checkbox"
                checked={extensions.includes(kind)}
                onChange={(event) => actions.setCueCategoryExtension(id, kind, event.target.checked)}
              />
              {kind}
            </label>
          ))}
        </MenuButton>
      </td>
    </>
  );
}

export function CategoriesSection() {
  const actions = useShowActions();
  const services = usePageServices();
  const categories = useShow(categoriesWithVisibility);
  const independent = useShow((show) => show.settings.independantNumbersForCueCategories === true);
  return (
    <SettingsCard title="Cue types">
      <label className="settings-row settings-check">
        <input
          type="checkbox"
          checked={independent}
          onChange={(event) => {
            actions.setIndependantNumbersForCueCategories(event.target.checked);
            services.warnings.schedule();
          }}
        />
        <span>Cue categories have independent numbers</span>
      </label>
      <ItemTable
        kind="category"
        items={categories}
        headers={["Visible", "Full Name", "Shorthand", "Color", "Settings", "Extension"]}
        move={actions.moveCueCategoryPosition}
        deletion={{
          title: "Delete Cue Category",
          text: DELETE_CATEGORY_QUESTION,
          run: (id) => {
            actions.deleteCueCategory(id);
            services.warnings.schedule();
          },
        }}
        cells={(category) => <CategoryCells category={category} actions={actions} />}
        addLabel="Add Item"
        onAdd={() => actions.addCueCategory({ fullName: "New Cue Type", shortHand: "X", color: nextItemColor(categories.length) })}
      />
    </SettingsCard>
  );
}
