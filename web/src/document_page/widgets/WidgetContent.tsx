// Draws one widget by its kind. The same kinds serve the script page's
// performance layout and the widgets window.
import type { ComponentType } from "react";

import { widgetKind, type LayoutTarget, type WidgetKind } from "./catalogue";
import { BackButton, GoButton, GoButtonPair, NextPageButton, PageButtonPair, PreviousPageButton } from "./kinds/buttons";
import { CollaborationUsers } from "./kinds/CollaborationUsers";
import { LastCompleteCue, LastCompleteCuesList, NextUpcomingCue, NextUpcomingCuesList } from "./kinds/CueBadgeWidgets";
import { DigitalClock } from "./kinds/DigitalClock";
import { FlaggedCuesList } from "./kinds/FlaggedCuesList";
import { OscLog } from "./kinds/OscLog";
import { Stopwatch, TimerList } from "./kinds/timers";

export interface WidgetContentProps {
  widgetType: unknown;
  widgetId: string;
  target: LayoutTarget;
  editable: boolean;
}

const KINDS: Record<WidgetKind, ComponentType<WidgetContentProps>> = {
  goButton: GoButton,
  backButton: BackButton,
  goButtonPair: GoButtonPair,
  digitalClock: DigitalClock,
  nextPageButton: NextPageButton,
  previousPageButton: PreviousPageButton,
  pageButtonPair: PageButtonPair,
  lastCompleteCue: LastCompleteCue,
  lastCompleteCuesList: LastCompleteCuesList,
  nextUpcomingCue: NextUpcomingCue,
  nextUpcomingCuesList: NextUpcomingCuesList,
  flaggedCuesList: FlaggedCuesList,
  collaborationUsers: CollaborationUsers,
  timerList: TimerList,
  stopwatch: Stopwatch,
  oscLog: OscLog,
  unknown: () => <div className="widget-unknown">Unknown Widget Type</div>,
};

export function WidgetContent(props: WidgetContentProps) {
  const Kind = KINDS[widgetKind(props.widgetType)];
  return <Kind {...props} />;
}
