// The dialogs a paste may need: "Choose Cue Category" for pasted cues whose
// category this show lacks, and "QLab Cue Paste Options" for a pasted QLab
// cue list, whose cues all take one chosen category.
import { useState, type KeyboardEvent, type ReactNode } from "react";

import type { PartialCue } from "../../replica/actions/cues";
import type { CueCategory } from "../../replica/types";
import { addCues } from "../edit_mode/add_cues";
import { useEditDeps, type EditDeps } from "../edit_mode/use_edit_deps";
import { useShow } from "../hooks";
import { usePageServices, useWindowState } from "../page_services";
import type { ModalProps } from "../slots";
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
function choiceKeys(move: (by: number) => void, confirm: () => void) {
  return (event: KeyboardEvent) => {
    if (event.key === "ArrowDown" || event.key === "ArrowUp") {
      event.preventDefault();
      move(event.key === "ArrowDown" ? 1 : -1);
    } else if (event.key === "Enter" && !(event.target instanceof HTMLButtonElement)) {
      event.preventDefault();
      confirm();
    }
  };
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

// The frame both dialogs share: the category radios over Cancel and Paste.
// `paste` takes the chosen category and says whether the dialog may close.
function CategoryChoiceFrame({
  title,
  close,
  paste,
  children,
}: {
  title: string;
  close(): void;
  paste(chosen: string, categories: readonly CueCategory[]): boolean;
  children: ReactNode;
}) {
  const categories = useShow((show) => show.cueCategories);
  const { chosen, choose, move } = useCategoryChoice(categories);
  const closeAndClear = useCloseAndClear(close);
  const confirm = () => {
    if (chosen && paste(chosen, categories)) closeAndClear();
  };
  return (
    <ModalFrame
      title={title}
      onKeyDown={choiceKeys(move, confirm)}
      footer={
        <>
          <DialogButton onClick={closeAndClear}>Cancel</DialogButton>
          <DialogButton primary onClick={confirm} disabled={!chosen}>
            Paste
          </DialogButton>
        </>
      }
    >
      {children}
      <CategoryRadios categories={categories} chosen={chosen} choose={choose} />
    </ModalFrame>
  );
}

// Adds the pasted cues, selected; a failure is shown, and answered with false.
function pasteCues(deps: EditDeps, cues: readonly PartialCue[]): boolean {
  try {
    addCues(deps, cues, { select: true });
    return true;
  } catch (error) {
    deps.services.messages.error(`Couldn't paste cues: ${error instanceof Error ? error.message : String(error)}`);
    return false;
  }
}

export function ChooseCueCategoryDialog({ close }: ModalProps) {
  const deps = useEditDeps();
  const waiting = useWindowState((state) => state.pasteCues) as PartialCue[];
  const missingTimers = useWindowState((state) => state.pasteMissingTimerNames);

  const paste = (chosen: string, categories: readonly CueCategory[]) => {
    const known = new Set(categories.map((category) => category.id));
    const cues = waiting.map((cue) => (known.has(String(cue.cueCategory)) ? cue : { ...cue, cueCategory: chosen }));
    if (!pasteCues(deps, cues)) return false;
    for (const name of missingTimers) deps.services.messages.error(`Couldn't find the timer ${name} in this document.`);
    return true;
  };

  return (
    <CategoryChoiceFrame title="Choose Cue Category" close={close} paste={paste}>
      <p>
        Couldn't find the cue category for one or more of your pasted cues. Please select a category for any unmatched
        cues. :
      </p>
    </CategoryChoiceFrame>
  );
}

export function QlabPasteDialog({ close }: ModalProps) {
  const deps = useEditDeps();
  const waiting = useWindowState((state) => state.qlabPasteCues) as PartialCue[];

  // Unlike the category question, this dialog closes even when the paste fails.
  const paste = (chosen: string) => {
    if (deps.services.view.current) pasteCues(deps, waiting.map((cue) => ({ ...cue, cueCategory: chosen })));
    return true;
  };

  return (
    <CategoryChoiceFrame title="QLab Cue Paste Options" close={close} paste={paste}>
      <p>
        Paste {waiting.length} {waiting.length === 1 ? "QLab cue as: " : "QLab cues as: "}
      </p>
    </CategoryChoiceFrame>
  );
}
