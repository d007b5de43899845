// What the widgets of one layout act on: the page's performance actions
// (GO, Back) and the script view's page turns and go-to-cue, which the
// script page does itself and the widgets window asks the script window for.
import { createContext, useContext } from "react";

import type { PerformanceActions } from "../../replica/performance/performance_actions";
import type { LayoutTarget } from "./catalogue";

export interface WidgetHost {
  target: LayoutTarget;
  performance: PerformanceActions;
  nextPage(): void;
  previousPage(): void;
  // Goes to the cue; opens its flag note when asked (and the page is in edit mode).
  goToCue(cueId: string, openFlagNote: boolean): void;
}

export const WidgetHostContext = createContext<WidgetHost | undefined>(undefined);

export function useWidgetHost(): WidgetHost {
  const host = useContext(WidgetHostContext);
  if (!host) throw new Error("A widget was drawn outside a widget layout");
  return host;
}
