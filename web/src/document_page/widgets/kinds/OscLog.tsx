// The OSC log widget: the incoming or outgoing log of the show's OSC traffic.
import { oscLogMode } from "../catalogue";

export function OscLog({ widgetType }: { widgetType: unknown; widgetId: string; target: string; editable: boolean }) {
  const mode = oscLogMode(widgetType);
  return (
    <div className="widget-osc-log">
      <span className="widget-caption">{mode === "outgoing" ? "OSC Log - Outgoing" : "OSC Log - Incoming"}</span>
    </div>
  );
}
