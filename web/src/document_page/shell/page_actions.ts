// The document page's actions, one place for every way they are asked for:
// menu events, keys, the app bar, OSC behaviours and the widgets window.
// Actions that need the viewer read the view context when they run and do
// nothing without it.
import { appInvoke } from "../../bridge/app_invoke";
import { appLogger } from "../../bridge/log/app_logger";
import type { ShowActions } from "../../replica/actions/show_actions";
import { cuesMatchingNumber } from "../../replica/cue_lookup";
import type { DocumentReplica } from "../../replica/replica";
import { categoriesWithVisibility, selectCurrentWindow, selectTableViewZoomLevel } from "../../replica/selectors";
import { clampTableZoom, tableZoomIn, tableZoomOut } from "../../replica/table/columns";
import type { SessionActions } from "../../replica/session_actions";
import { lookupViewMode } from "../../replica/user_settings";
import { showFileJson } from "../../replica/view_support";
import type { PageServices } from "../page_services";
import type { PageActions, SaveCommand } from "../slots";
import { scrollScriptToCue } from "../script_view/go_to_cue";
import * as navigation from "../script_view/navigation";
import { getPDFDataToSave, zoomIn, zoomOut } from "../viewer/viewer_adapter";
import * as rules from "../window_state/window_state";

export interface PageActionDeps {
  replica: DocumentReplica;
  services: PageServices;
  show: ShowActions;
  session: SessionActions;
}

// The table view's scrolling area and row height, which it keeps to.
export const TABLE_SCROLL_AREA_ID = "TableViewScrollView";
export const TABLE_ROW_HEIGHT = 48;

export const SHOW_NOT_LOADED = "The show has not loaded in this window, so it was not saved: the show file is unchanged";
export const NO_CUES_SELECTED = "No cues selected. Select the cues that you want to renumber first";

export function createPageActions({ replica, services, show, session }: PageActionDeps): PageActions {
  const rule = <A extends unknown[]>(apply: (state: rules.WindowState, ...args: A) => rules.WindowState, ...args: A) =>
    services.window.update((state) => apply(state, ...args));
  const view = () => services.view.current;
  const viewMode = () => lookupViewMode(replica.readShow(), replica.username());
  const inPdfView = () => selectCurrentWindow(replica.readShow(), replica.activeUserKey()) !== "table";
  const categories = () => categoriesWithVisibility(replica.readShow(), replica.activeUserKey());
  const tableZoom = () => selectTableViewZoomLevel(replica.readShow(), replica.activeUserKey());
  // Selections live in the session document; a failed session change leaves the page as it was.
  const selecting = (change: () => void) => {
    try {
      change();
    } catch (error) {
      appLogger.warn("Could not change the selection:", error);
    }
  };

  // The scrolling element of the view shown: the viewer, or the table view's scroll area.
  const visibleScrollArea = (): HTMLElement | undefined =>
    inPdfView() ? view()?.frame : (document.getElementById(TABLE_SCROLL_AREA_ID) ?? undefined);
  const scrollTableToCue = (cueId: string) => {
    const visible = new Set(categories().filter((category) => category.visible).map((category) => category.id));
    const row = replica.readShow().cues.filter((cue) => visible.has(cue.cueCategory)).findIndex((cue) => cue.id === cueId);
    if (row >= 0) document.getElementById(TABLE_SCROLL_AREA_ID)?.scrollTo({ top: row * TABLE_ROW_HEIGHT, behavior: "smooth" });
  };

  const actions: PageActions = {
    // The show, and the script's bytes only when the core does not keep them
    // (re-saved with the viewer's annotation edits, or a script put in place).
    async save(command: SaveCommand = "save_showfile_command"): Promise<void> {
      // Until the show has loaded the page holds an empty one.
      if (!replica.writesEnabled) return services.messages.error(SHOW_NOT_LOADED);
      const pdfData = await getPDFDataToSave(view()).catch(() => undefined);
      if (pdfData === undefined) return;
      const showFile = showFileJson(replica);
      // A failed save answers with its text, which the core also shows in this
      // window's failure message; the answer needs no second display.
      await appInvoke(command, pdfData ? { showFile, pdfData } : { showFile }).catch(() => undefined);
    },

    // Undo and redo go to whichever history, the show's or the viewer's annotations, holds the newest step.
    async undo(): Promise<void> {
      await replica.undo();
      services.warnings.schedule();
    },
    async redo(): Promise<void> {
      await replica.redo();
    },

    setViewMode(mode: "editMode" | "performanceMode" | "customizeViewMode"): void {
      rule(rules.stopFollowingCursor);
      rule(rules.collapseAllCues);
      show.setShowViewMode(mode);
    },
    toggleEditPerformanceMode(): void {
      const mode = viewMode();
      if (mode === "editMode") actions.setViewMode("performanceMode");
      else if (mode === "performanceMode") actions.setViewMode("editMode");
    },
    setCurrentWindow(window: "pdf" | "table"): void {
      show.setCurrentWindow(window);
    },

    openModal(modal: rules.FullscreenModal, inputs?: rules.ModalInputs): void {
      rule(rules.setFullscreenModal, modal, inputs);
    },
    toggleModal(modal: rules.FullscreenModal): void {
      rule(rules.toggleFullscreenModal, modal);
    },
    openRenumberCues(): void {
      const selected = new Set(session.editSelection.getSelectedCues());
      const first = replica.readShow().cues.find((cue) => selected.has(cue.id));
      if (!first) return services.messages.info(NO_CUES_SELECTED);
      actions.openModal("renumberCues", { renumberStartNumber: String(first.cueNumber) });
    },
    openRenumberCuesInCategory(categoryId: string): void {
      const showState = replica.readShow();
      const category = showState.cueCategories.find((candidate) => candidate.id === categoryId);
      if (!category) return;
      const first = showState.cues.find((cue) => cue.cueCategory === categoryId);
      if (!first) {
        services.messages.info(`No cues in category '${category.fullName}'. Add cues to the category first`);
        return;
      }
      actions.openModal("renumberCuesInCategory", {
        renumberStartNumber: String(first.cueNumber),
        renumberCategory: { id: category.id, name: category.fullName },
      });
    },

    toggleGoToCue(): void {
      rule(rules.setGoToCuePopover, !services.window.get().goToCuePopover);
    },
    openFind(): void {
      rule(rules.setSearchPopover, true);
    },
    closeBoxes(): void {
      rule(rules.setGoToCuePopover, false);
      rule(rules.setSearchPopover, false);
    },

    // Selects every cue of a category that is not hidden (edit or performance selection by mode).
    selectAll(): void {
      const visible = new Set(categories().filter((category) => category.visible).map((category) => category.id));
      const ids = replica.readShow().cues.filter((cue) => visible.has(cue.cueCategory)).map((cue) => cue.id);
      selecting(() => session.forViewMode().setSelectedCues(ids));
    },
    clearSelection(): void {
      selecting(() => session.forViewMode().setSelectedCues([]));
    },

    // In the table view the zoom steps by 0.05 within 0.8 to 1 and is the user's, stored in the show.
    zoomIn(): void {
      if (inPdfView()) zoomIn(view());
      else show.setTableViewZoomLevel(tableZoomIn(tableZoom()));
    },
    zoomOut(): void {
      if (inPdfView()) zoomOut(view());
      else show.setTableViewZoomLevel(tableZoomOut(tableZoom()));
    },
    zoomTo(level: number): void {
      if (inPdfView()) navigation.zoomTo(view(), level);
      else show.setTableViewZoomLevel(clampTableZoom(level));
    },
    nextPage(steps = 1): void {
      for (let i = 0; i < steps; i++) navigation.showNextPage(view());
    },
    previousPage(steps = 1): void {
      for (let i = 0; i < steps; i++) navigation.showPreviousPage(view());
    },
    goToPage(page: number): void {
      navigation.goToPage(view(), page);
    },
    scrollBy(dx: number, dy: number): void {
      navigation.scrollElementBy(visibleScrollArea(), dx, dy);
    },
    scrollTo(x: number | null, y: number): void {
      navigation.scrollElementTo(visibleScrollArea(), x, y);
    },

    // 1 when the cue exists (and the view went to it), 0 otherwise.
    goToCue(cueId: string, options: { select?: boolean; closeBox?: boolean } = {}): 0 | 1 {
      const cue = replica.readShow().cues.find((candidate) => candidate.id === cueId);
      if (!cue) return 0;
      if (inPdfView()) {
        const context = view();
        if (context) scrollScriptToCue(context, cue);
      } else {
        scrollTableToCue(cueId);
      }
      if (options.closeBox) rule(rules.setGoToCuePopover, false);
      if (options.select && viewMode() === "performanceMode") selecting(() => session.performanceSelection.setSelectedCues([cueId]));
      return 1;
    },
    // The cues a typed number names (see cuesMatchingNumber), in cue order.
    cuesNamed(query: string) {
      return cuesMatchingNumber(replica.readShow().cues, categories(), query);
    },
    goToCueByNumber(query: string): 0 | 1 {
      const [first] = actions.cuesNamed(query);
      return first ? actions.goToCue(first.id, { select: true }) : 0;
    },
  };
  return actions;
}
