// The OSC-log widget of the document page: the log table whose settings
// switch the widget between the incoming and the outgoing log. It is
// editable, unless told otherwise, while the show is not in performance mode.
import { useShowActions, useViewMode } from "../hooks";
import type { OscLogMode } from "../../osc_log/osc_log_model";
import { OscLogTable } from "../../osc_log/OscLogTable";

export interface OscLogWidgetProps {
  widgetId: string;
  mode: OscLogMode;
  title?: string;
  layoutTarget?: string;
  editable?: boolean;
}

export function OscLogWidget({ widgetId, mode, title, layoutTarget = "performance", editable }: OscLogWidgetProps) {
  const viewMode = useViewMode();
  const actions = useShowActions();
  return (
    <OscLogTable
      title={title}
      mode={mode}
      widgetId={widgetId}
      editable={editable ?? viewMode !== "performanceMode"}
      onChooseMode={(chosen) => actions.setWidgetType(widgetId, { oscLog: { mode: chosen } }, layoutTarget)}
    />
  );
}
