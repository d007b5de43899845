// The viewer's own toolbar (32 px): the page shown and the page count, page
// steps, and the zoom; edit mode adds the annotation tools at its end.
import { useEffect, useState, type ReactNode } from "react";

import type { PageLayout } from "../viewer/page_layout";
import type { ViewContext } from "../viewer/view_context";
import { zoomIn, zoomOut } from "../viewer/viewer_adapter";
import { MinusIcon, PlusIcon } from "./icons";
import { goToPage, showNextPage, showPreviousPage } from "./navigation";

export const VIEWER_TOOLBAR_HEIGHT = 32;

function PageField({ context, currentPage, count }: { context: ViewContext | undefined; currentPage: number; count: number }) {
  const [text, setText] = useState(String(currentPage));
  useEffect(() => setText(String(currentPage)), [currentPage]);
  const commit = () => {
    const page = Number(text);
    if (Number.isInteger(page) && page >= 1 && page <= count) goToPage(context, page);
    else setText(String(currentPage));
  };
  return (
    <label className="viewer-page-field">
      <span className="visually-hidden">Page</span>
      <input
        type="text"
        inputMode="numeric"
        value={text}
        disabled={!context}
        onChange={(event) => setText(event.target.value)}
        onBlur={commit}
        onKeyDown={(event) => {
          if (event.key === "Enter") commit();
          if (event.key === "Escape") setText(String(currentPage));
        }}
        aria-label="Page number"
      />
      <span className="viewer-page-count">of {count}</span>
    </label>
  );
}

export function ViewerToolbar({
  context,
  layout,
  currentPage,
  end,
}: {
  context: ViewContext | undefined;
  layout: PageLayout;
  currentPage: number;
  end?: ReactNode;
}) {
  const count = layout.pages.length;
  return (
    <div className="viewer-toolbar" role="toolbar" aria-label="Script">
      <div className="viewer-toolbar-group">
        <button type="button" className="tool-button" onClick={() => showPreviousPage(context)} disabled={!context || currentPage <= 1} aria-label="Previous page" title="Previous page">
          ‹
        </button>
        <PageField context={context} currentPage={currentPage} count={count} />
        <button type="button" className="tool-button" onClick={() => showNextPage(context)} disabled={!context || currentPage >= count} aria-label="Next page" title="Next page">
          ›
        </button>
      </div>
      <div className="viewer-toolbar-group">
        <button type="button" className="tool-button" onClick={() => zoomOut(context)} disabled={!context} aria-label="Zoom out" title="Zoom out">
          <MinusIcon size={14} />
        </button>
        <span className="viewer-zoom" aria-live="polite">
          {Math.round(layout.zoom * 100)}%
        </span>
        <button type="button" className="tool-button" onClick={() => zoomIn(context)} disabled={!context} aria-label="Zoom in" title="Zoom in">
          <PlusIcon size={14} />
        </button>
      </div>
      <div className="viewer-toolbar-end">{end}</div>
    </div>
  );
}
