// Which presses in the title strip move the window. Drag regions carry the
// attribute data-orvelle-drag-region: "false" is no region, "deep" makes the
// element and everything in it a region, "" or "true" only the element itself.

export const DRAG_REGION_ATTRIBUTE = "data-orvelle-drag-region";

const INTERACTIVE_TAGS = new Set(["A", "BUTTON", "INPUT", "SELECT", "TEXTAREA", "LABEL", "SUMMARY"]);
const INTERACTIVE_ROLES = new Set(["button", "link", "menuitem", "tab", "checkbox", "radio", "switch", "option"]);

const CONTROL_TAGS = new Set(["BUTTON", "INPUT", "TEXTAREA", "SELECT", "OPTION", "A", "LABEL"]);
const CONTROL_ROLES = new Set([
  "button", "menu", "menuitem", "menuitemcheckbox", "menuitemradio", "listbox", "option", "dialog", "alertdialog",
]);
// Raised surfaces of our components (menus, dialogs, pop-overs) mark themselves so.
const SURFACE_SELECTOR = "[data-surface]";

function isInteractive(element: Element): boolean {
  if (INTERACTIVE_TAGS.has(element.tagName)) return true;
  if ((element as HTMLElement).isContentEditable) return true;
  const tabIndex = element.getAttribute("tabindex");
  if (tabIndex !== null && tabIndex.trim() !== "-1") return true;
  return INTERACTIVE_ROLES.has(element.getAttribute("role") ?? "");
}

// `path` runs from the pressed element outwards, as Event.composedPath() does.
export function isDragRegion(path: readonly EventTarget[]): boolean {
  const elements = path.filter((target): target is Element => target instanceof Element);
  for (const [index, element] of elements.entries()) {
    const value = element.getAttribute(DRAG_REGION_ATTRIBUTE);
    if (value === null) {
      if (isInteractive(element)) return false;
      continue;
    }
    if (value === "false") return false;
    if (value === "deep") return true;
    return index === 0 && (value === "" || value === "true");
  }
  return false;
}

export function isInsideControl(path: readonly EventTarget[]): boolean {
  return path.some(
    (target) =>
      target instanceof Element &&
      (CONTROL_TAGS.has(target.tagName) ||
        (target as HTMLElement).isContentEditable ||
        CONTROL_ROLES.has(target.getAttribute("role") ?? "") ||
        target.matches(SURFACE_SELECTOR)),
  );
}
