// The dialogs a paste may need: "Choose Cue Category" for pasted cues whose
// category this show lacks, and "QLab Cue Paste Options" for a pasted QLab
// cue list, whose cues all take one chosen category.
import { useEffect, useState } from "react";

import type { PartialCue } from "../../replica/actions/cues";
import type { CueCategory } from "../../replica/types";
import { addCues } from "../edit_mode/add_cues";
import { useEditDeps } from "../edit_mode/use_edit_deps";
import { useShow } from "../hooks";
import { usePageServices, useWindowState } from "../page_services";
import type { ModalProps } from "../shell/slots";
import { setFullscreenModal } from "../window_state/window_state";
import { DialogButton, ModalFrame } from "./ModalFrame";

// The chosen category: the first at first, and again when the chosen one goes.
function useCategoryChoice(categories: readonly CueCategory[]) {
  const [chosen, setChosen] = useState<string | undefined>(categories[0]?.id);
  const current = categories.some((category) => category.id === chosen) ? chosen : categories[0]?.id;
  const move = (by: number) => {
    if (categories.length === 0) return;
    const at = categories.findIndex((category) => category.id === current);
    setChosen(categories[(at + by + categories.length) % categories.length]?.id);
  };
  return { chosen: current, choose: setChosen, move };
}

function CategoryRadios({ categories, chosen, choose }: { categories: readonly CueCategory[]; chosen?: string; choose(id: string): void }) {
  return (
    <div className="modal-radio-list" role="radiogroup">
      {categories.map((category) => (
        <label
          key={category.id}
          className="modal-radio"
          data-chosen={category.id === chosen || undefined}
          style={category.id === chosen ? { color: category.color } : undefined}
        >
          <input type="radio" name="paste-category" checked={category.id === chosen} onChange={() => choose(category.id)} />
          {category.fullName}
        </label>
      ))}
    </div>
  );
}

// Enter confirms, the arrow keys move the choice.
function useChoiceKeys(move: (by: number) => void, confirm: () => void) {
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "ArrowDown" || event.key === "ArrowUp") {
        event.preventDefault();
        move(event.key === "ArrowDown" ? 1 : -1);
      } else if (event.key === "Enter" && !(event.target instanceof HTMLButtonElement)) {
        event.preventDefault();
        confirm();
      }
    };
    document.addEventListener("keydown", onKey);
    return () => document.removeEventListener("keydown", onKey);
  });
}

function useCloseAndClear(close: () => void) {
  const { window } = usePageServices();
  return () => {
    close();
    window.update((state) => ({
      ...setFullscreenModal(state, "none"),
      pasteCues: [],
      pasteMissingTimerNames: [],
      qlabPasteCues: [],
    }));
  };
}

export function ChooseCueCategoryDialog({ close }: ModalProps) {
  const deps = useEditDeps();
  const categories = useShow((show) => show.cueCategories);
  const waiting = useWindowState((state) => state.pasteCues) as PartialCue[];
  const missingTimers = useWindowState((state) => state.pasteMissingTimerNames);
  const { chosen, choose, move } = useCategoryChoice(categories);
  const closeAndClear = useCloseAndClear(close);

  const paste = () => {
    if (!chosen) return;
    const known = new Set(categories.map((category) => category.id));
    const cues = waiting.map((cue) => (known.has(String(cue.cueCategory)) ? cue : { ...cue, cueCategory: chosen }));
    try {
      addCues(deps, cues, { select: true });
    } catch (error) {
      deps.services.messages.error(`Couldn't paste cues: ${error instanceof Error ? error.message : String(error)}`);
      return;
    }
    for (const name of missingTimers) deps.services.messages.error(`Couldn't find the timer ${name} in this document.`);
    closeAndClear();
  };
  useChoiceKeys(move, paste);

  return (
    <ModalFrame
      title="Choose Cue Category"
      footer={
        <>
          <DialogButton onClick={closeAndClear}>Cancel</DialogButton>
          <DialogButton primary onClick={paste} disabled={!chosen}>
            Paste
          </DialogButton>
        </>
      }
    >
      <p>
        Couldn't find the cue category for one or more of your pasted cues. Please select a category for any unmatched
        cues. :
      </p>
      <CategoryRadios categories={categories} chosen={chosen} choose={choose} />
    </ModalFrame>
  );
}

export function QlabPasteDialog({ close }: ModalProps) {
  const deps = useEditDeps();
  const categories = useShow((show) => show.cueCategories);
  const waiting = useWindowState((state) => state.qlabPasteCues) as PartialCue[];
  const { chosen, choose, move } = useCategoryChoice(categories);
  const closeAndClear = useCloseAndClear(close);

  const paste = () => {
    if (!chosen) return;
    if (deps.services.view.current) {
      try {
        addCues(
          deps,
          waiting.map((cue) => ({ ...cue, cueCategory: chosen })),
          { select: true },
        );
      } catch (error) {
        deps.services.messages.error(`Couldn't paste cues: ${error instanceof Error ? error.message : String(error)}`);
      }
    }
    closeAndClear();
  };
  useChoiceKeys(move, paste);

  return (
    <ModalFrame
      title="QLab Cue Paste Options"
      footer={
        <>
          <DialogButton onClick={closeAndClear}>Cancel</DialogButton>
          <DialogButton primary onClick={paste} disabled={!chosen}>
            Paste
          </DialogButton>
        </>
      }
    >
      <p>
        Paste {waiting.length} {waiting.length === 1 ? "QLab cue as: " : "QLab cues as: "}
      </p>
      <CategoryRadios categories={categories} chosen={chosen} choose={choose} />
    </ModalFrame>
  );
}
