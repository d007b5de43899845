// The table of one OSC log, used by both OSC log windows and by the OSC-log
// widget: one row per message with its outcome, time, peer and text, newest
// last. Everything shown comes from the network and is drawn as text.
import { memo, useCallback, useEffect, useLayoutEffect, useRef, useState, type CSSProperties } from "react";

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
  type RowStatus,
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
  const body = useRef<HTMLDivElement>(null);
  const headers = useRef<(HTMLDivElement | null)[]>([]);
  // An emptied log starts pinned again: the grid is built anew when rows return.
  const pinned = useRef(true);
  const measure = () => headers.current.map((cell) => Math.round(cell?.getBoundingClientRect().width ?? 0));
  const { widths, separatorProps } = useColumnResize(measure);
  const copy = useCopiedRow();

  useLayoutEffect(() => {
    if (body.current) writeRowTexts(body.current, entries);
    const element = view.current;
    if (element && pinned.current) element.scrollTop = element.scrollHeight;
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
        <div role="rowgroup" ref={body}>
          {entries.map((entry, index) => {
            const status = rowStatus(entry, mode);
            return (
              <LogRow
                key={index}
                index={index}
                kind={status.kind}
                error={status.kind === "error" ? status.text : undefined}
                copied={copy.row === index}
                onCopy={copy.copy}
              />
            );
          })}
        </div>
      </div>
    </div>
  );
}

// The rows are slots reused from one update to the next (a log holds a few
// dozen at most): a slot renders again only when its outcome changes, and
// its time, peer and message are written straight into its cells, each only
// when it changed. Under a flood every update brings new rows, and
// rendering them all anew left more garbage than the page's collector
// takes in before the flood is over.
const LogRow = memo(function LogRow({
  index,
  kind,
  error,
  copied,
  onCopy,
}: {
  index: number;
  kind: RowStatus["kind"];
  error: string | undefined;
  copied: boolean;
  onCopy: (index: number, text: string) => void;
}) {
  const status: RowStatus = kind === "error" ? { kind, text: error ?? "" } : { kind };
  return (
    <div className="osc-log-row" role="row" data-status={kind}>
      <div className="osc-log-cell osc-log-status-cell" role="cell">
        <StatusCell status={status} copied={copied} onCopy={() => status.kind === "error" && onCopy(index, status.text)} />
      </div>
      <div className="osc-log-cell osc-log-time" role="cell" />
      <div className="osc-log-cell osc-log-mono osc-log-address" role="cell" />
      <div className="osc-log-cell osc-log-mono osc-log-message" role="cell" />
    </div>
  );
});

interface RowTexts {
  timestamp: unknown;
  address: string;
  message: string;
}

const writtenTexts = new WeakMap<Element, RowTexts>();

// Brings each row's text cells to its entry; a row element met for the
// first time has empty cells.
function writeRowTexts(rows: HTMLElement, entries: readonly OscLogRow[]) {
  entries.forEach((entry, index) => {
    const row = rows.children[index];
    if (!row) return;
    const [, time, address, message] = row.children;
    const written = writtenTexts.get(row);
    const texts: RowTexts = { timestamp: entry.timestamp, address: rowAddress(entry), message: String(entry.message) };
    if (!written || written.timestamp !== texts.timestamp) {
      time!.textContent = formatLogTime(clampedTimestamp(Number(entry.timestamp), (warning) => appLogger.warn(warning)));
    }
    if (!written || written.address !== texts.address) address!.textContent = texts.address;
    if (!written || written.message !== texts.message) message!.textContent = texts.message;
    writtenTexts.set(row, texts);
  });
}

// Which row's error was just copied, for two seconds after each copy.
function useCopiedRow() {
  const [row, setRow] = useState<number>();
  const timer = useRef<ReturnType<typeof setTimeout>>();
  useEffect(() => () => clearTimeout(timer.current), []);
  // The same function for the table's life, so that rows need not render again for it.
  const copy = useCallback((index: number, text: string) => {
    navigator.clipboard?.writeText(text).then(
      () => {
        clearTimeout(timer.current);
        setRow(index);
        timer.current = setTimeout(() => setRow(undefined), COPIED_FOR_MS);
      },
      () => undefined,
    );
  }, []);
  return { row, copy };
}
