// The table of one OSC log, used by both OSC log windows and by the OSC-log
// widget: one row per message with its outcome, time, peer and text, newest
// last. Everything shown comes from the network and is drawn as text.
import { useEffect, useLayoutEffect, useRef, useState, type CSSProperties } from "react";

import { appLogger } from "../bridge/log/app_logger";
import { ModeMenu } from "./ModeMenu";
import {
  clampedTimestamp,
  formatLogTime,
  gridColumns,
  isPinnedToEnd,
  OSC_LOG_MODES,
  rowAddress,
  rowStatus,
  TABLE_MIN_WIDTH,
  type OscLogMode,
  type OscLogRow,
} from "./osc_log_model";
import "./osc_log.css";
import { StatusCell } from "./StatusCell";
import { useColumnResize } from "./use_column_resize";
import { useOscLog } from "./use_osc_log";

export interface OscLogTableProps {
  title?: string;
  mode?: OscLogMode;
  // Given only when the table is a widget: it then offers the mode switch
  // while `editable` holds.
  widgetId?: string;
  editable?: boolean;
  onChooseMode?: (mode: OscLogMode) => void;
}

export const COPIED_FOR_MS = 2000;

export function OscLogTable({ title, mode = "incoming", widgetId, editable = true, onChooseMode }: OscLogTableProps) {
  const { entries, clearing, clear } = useOscLog(mode);
  return (
    <section className="osc-log" aria-label={title ?? "OSC log"} data-mode={mode}>
      <div className="osc-log-header">
        {title && <h2 className="osc-log-title">{title}</h2>}
        <div className="osc-log-actions">
          {widgetId !== undefined && editable && <ModeMenu mode={mode} onChoose={onChooseMode} />}
          <button
            type="button"
            className="osc-log-clear"
            disabled={clearing || entries.length === 0}
            onClick={() => void clear()}
          >
            {clearing ? "Clearing..." : "Clear"}
          </button>
        </div>
      </div>
      {entries.length === 0 ? (
        <p className="osc-log-empty">{OSC_LOG_MODES[mode].empty}</p>
      ) : (
        <LogGrid entries={entries} mode={mode} />
      )}
    </section>
  );
}

function LogGrid({ entries, mode }: { entries: OscLogRow[]; mode: OscLogMode }) {
  const view = useRef<HTMLDivElement>(null);
  const headers = useRef<(HTMLDivElement | null)[]>([]);
  // An emptied log starts pinned again: the grid is built anew when rows return.
  const pinned = useRef(true);
  const measure = () => headers.current.map((cell) => Math.round(cell?.getBoundingClientRect().width ?? 0));
  const { widths, separatorProps } = useColumnResize(measure);
  const copy = useCopiedRow();

  useLayoutEffect(() => {
    const element = view.current;
    if (!element) return;
    if (pinned.current) element.scrollTop = element.scrollHeight;
  }, [entries]);

  const headings = ["Status", "Time", OSC_LOG_MODES[mode].addressHeading, "Message"];
  const style = { "--osc-log-columns": gridColumns(widths), minWidth: TABLE_MIN_WIDTH } as CSSProperties;
  return (
    <div className="osc-log-view" ref={view} onScroll={(e) => (pinned.current = isPinnedToEnd(e.currentTarget))}>
      <div className="osc-log-table" role="table" style={style}>
        <div className="osc-log-head" role="rowgroup">
          <div className="osc-log-row" role="row">
            {headings.map((heading, column) => (
              <div
                key={heading}
                className="osc-log-heading"
                role="columnheader"
                ref={(cell) => (headers.current[column] = cell)}
              >
                {heading}
                {column < headings.length - 1 && (
                  <div
                    className="osc-log-separator"
                    role="separator"
                    aria-orientation="vertical"
                    aria-label={`Resize ${heading} column`}
                    tabIndex={0}
                    {...separatorProps(column)}
                  />
                )}
              </div>
            ))}
          </div>
        </div>
        <div role="rowgroup">
          {entries.map((entry, index) => (
            <LogRow
              key={index}
              entry={entry}
              mode={mode}
              copied={copy.row === index}
              onCopy={(text) => copy.copy(index, text)}
            />
          ))}
        </div>
      </div>
    </div>
  );
}

function LogRow({
  entry,
  mode,
  copied,
  onCopy,
}: {
  entry: OscLogRow;
  mode: OscLogMode;
  copied: boolean;
  onCopy: (text: string) => void;
}) {
  const status = rowStatus(entry, mode);
  const time = formatLogTime(clampedTimestamp(Number(entry.timestamp), (warning) => appLogger.warn(warning)));
  return (
    <div className="osc-log-row" role="row" data-status={status.kind}>
      <div className="osc-log-cell osc-log-status-cell" role="cell">
        <StatusCell status={status} copied={copied} onCopy={() => status.kind === "error" && onCopy(status.text)} />
      </div>
      <div className="osc-log-cell osc-log-time" role="cell">
        {time}
      </div>
      <div className="osc-log-cell osc-log-mono osc-log-address" role="cell">
        {rowAddress(entry)}
      </div>
      <div className="osc-log-cell osc-log-mono osc-log-message" role="cell">
        {String(entry.message)}
      </div>
    </div>
  );
}

// Which row's error was just copied, for two seconds after each copy.
function useCopiedRow() {
  const [row, setRow] = useState<number>();
  const timer = useRef<ReturnType<typeof setTimeout>>();
  useEffect(() => () => clearTimeout(timer.current), []);
  const copy = (index: number, text: string) => {
    navigator.clipboard?.writeText(text).then(
      () => {
        clearTimeout(timer.current);
        setRow(index);
        timer.current = setTimeout(() => setRow(undefined), COPIED_FOR_MS);
      },
      () => undefined,
    );
  };
  return { row, copy };
}
