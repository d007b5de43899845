// The OSC log widget: the show's incoming or outgoing OSC log as a table,
// whose settings switch the widget between the two.
import { oscLogMode, type LayoutTarget } from "../catalogue";
import { OscLogWidget } from "../OscLogWidget";

export function OscLog({ widgetType, widgetId, target, editable }: { widgetType: unknown; widgetId: string; target: LayoutTarget; editable: boolean }) {
  const mode = oscLogMode(widgetType);
  const title = mode === "outgoing" ? "OSC Log - Outgoing" : "OSC Log - Incoming";
  return (
    <div className="widget-osc-log">
      <OscLogWidget widgetId={widgetId} mode={mode} title={title} layoutTarget={target} editable={editable} />
    </div>
  );
}
