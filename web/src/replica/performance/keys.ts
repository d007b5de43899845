// Performance mode's keys, over a plain key press (the page decides first
// whether the key reached a text field). Answers whether the key was
// performance mode's: such keys reach nothing else.
import type { PerformanceActions } from "./performance_actions";

export interface KeyPress {
  key: string;
  shiftKey: boolean;
  altKey: boolean;
  ctrlKey: boolean;
  metaKey: boolean;
  repeat?: boolean;
}

const REPEAT_SWALLOWED = new Set([" ", "b", "ArrowUp", "ArrowDown", "ArrowLeft"]);
const LETTERS = new Set(["f", "c", "x", "g"]);

const plain = (press: KeyPress) => !press.ctrlKey && !press.metaKey && !press.altKey;
const letter = (press: KeyPress) => (press.key.length === 1 ? press.key.toLowerCase() : "");

export function handlePerformanceModeKey(actions: PerformanceActions, press: KeyPress): boolean {
  const { key } = press;
  if (press.repeat && (REPEAT_SWALLOWED.has(key) || (LETTERS.has(letter(press)) && plain(press)))) return true;
  if (press.shiftKey && (key === "ArrowDown" || key === "ArrowUp")) {
    actions.extendSelection(key === "ArrowDown" ? "down" : "up");
    return true;
  }
  switch (key) {
    case "ArrowDown":
      actions.selectNextCue();
      return true;
    case "ArrowUp":
      actions.selectPreviousCue();
      return true;
    case "ArrowLeft":
      actions.markSelectionReady();
      return true;
    case " ":
      if (press.shiftKey) actions.performBack();
      else actions.performGo();
      return true;
  }
  if (!plain(press)) return false;
  if (key === "b") {
    actions.performBack();
    return true;
  }
  switch (letter(press)) {
    case "f":
      return actions.flagSelectedCue();
    case "c":
      actions.toggleSelectedLabels("circle");
      return true;
    case "x":
      actions.toggleSelectedLabels("strikethrough");
      return true;
    case "g":
      return actions.scrollToSelectedCues();
  }
  return false;
}
