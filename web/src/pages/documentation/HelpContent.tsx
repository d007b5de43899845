// One help page: its title and its text, with the search highlight. Links
// to other help pages turn the page; other links open in the user's
// browser, so the help window never leaves its page.
import { useLayoutEffect, useMemo, useRef, type MouseEvent } from "react";

import { appInvoke } from "../../bridge/app_invoke";
import type { HelpPage } from "./catalogue";
import { highlightText, renderMarkdown } from "./render_markdown";

interface HelpContentProps {
  page: HelpPage;
  highlight: string;
  onShowPage: (id: string) => void;
}

const EXTERNAL = /^(https?:|mailto:)/i;

export function HelpContent({ page, highlight, onShowPage }: HelpContentProps) {
  const html = useMemo(() => renderMarkdown(page.markdown), [page]);
  const body = useRef<HTMLDivElement>(null);
  const scroller = useRef<HTMLElement>(null);

  useLayoutEffect(() => {
    if (!body.current) return;
    body.current.innerHTML = html;
    highlightText(body.current, highlight);
  }, [html, highlight]);

  useLayoutEffect(() => {
    scroller.current?.scrollTo?.({ top: 0 });
  }, [page]);

  const onClick = (event: MouseEvent) => {
    const link = (event.target as Element).closest?.("a");
    if (!link) return;
    event.preventDefault();
    const target = link.getAttribute("href") ?? "";
    if (target.startsWith("#")) {
      let id = "";
      try {
        id = decodeURIComponent(target.slice(1));
      } catch {
        return;
      }
      onShowPage(id);
    } else if (EXTERNAL.test(target)) {
      void appInvoke("open_external_url_command", { url: target });
    }
  };

  return (
    <main className="help-content" ref={scroller}>
      <article className="help-article" onClick={onClick}>
        <h1>{page.title}</h1>
        <div ref={body} className="help-text" data-page={page.id} />
      </article>
    </main>
  );
}
