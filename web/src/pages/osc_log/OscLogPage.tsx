// The incoming or outgoing OSC log window of an open show; its own window
// label says which.
import { DocumentWindowStateTracker, SeamlessTitleBar } from "../../chrome";
import { currentWindowLabel } from "../../bridge/shell_info";
import { modeOfWindowLabel } from "../../osc_log/osc_log_model";
import { OscLogTable } from "../../osc_log/OscLogTable";

const TABLES = {
  incoming: { windowType: "OscLog", title: "OSC Log - Incoming" },
  outgoing: { windowType: "OutgoingOscLog", title: "OSC Log - Outgoing" },
} as const;

export function OscLogPage() {
  const mode = modeOfWindowLabel(currentWindowLabel());
  const { windowType, title } = TABLES[mode];
  return (
    <>
      <SeamlessTitleBar title="OSC Message Log" height={30} buttonWidth={40} controlButtonHeight={30} />
      <DocumentWindowStateTracker windowType={windowType} />
      <main className="osc-log-page">
        <OscLogTable title={title} mode={mode} />
      </main>
    </>
  );
}
