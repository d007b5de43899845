import { readFileSync } from "node:fs";
import { resolve } from "node:path";

import { describe, expect, it } from "vitest";

import { ancestorsOf, buildTree, DOCUMENTATION_PAGE_IDS, HELP_PAGES } from "./catalogue";
import { canGoBack, canGoForward, currentOf, startHistory, step, visit } from "./help_history";
import { pictureUrl, renderMarkdown } from "./render_markdown";
import { buildIndex, plainText, resultCountText, snippetOf } from "./search";

describe("the help catalogue", () => {
  it("has a text for each of its 35 pages and the tree the window shows", () => {
    expect(HELP_PAGES).toHaveLength(35);
    for (const page of HELP_PAGES) expect(page.markdown.length, page.id).toBeGreaterThan(300);
    const tree = buildTree();
    expect(tree).toHaveLength(21);
    const children = (id: string) => tree.find((entry) => entry.page.id === id)!.children.map((child) => child.page.id);
    expect(children("PerformanceMode")).toEqual(["PerformanceModeControls", "PerformanceViewCustomization"]);
    expect(children("CueExtensions")).toEqual(["CueFlags", "ShowTimers", "Osc", "Clock"]);
    expect(children("OscApi")).toHaveLength(8);
    expect(ancestorsOf("ShowTimers")).toEqual(["CueExtensions"]);
  });

  it("links only to pages that exist, and renders no HTML written in a text", () => {
    for (const page of HELP_PAGES) {
      for (const [, target] of page.markdown.matchAll(/\]\(#([^)]*)\)/g)) {
        expect(DOCUMENTATION_PAGE_IDS as readonly string[], `${page.id} links to ${target}`).toContain(target);
      }
    }
    expect(renderMarkdown("<script>alert(1)</script> and <b>bold</b>")).not.toContain("<script>");
    expect(renderMarkdown("[Cues](#Cues)")).toContain('href="#Cues"');
  });
});

describe("the help pictures", () => {
  // The widget pictures shipped with the pages, which the texts name as "image/<file>".
  const WIDGET_PICTURES = [
    "clock-widget.png",
    "flagged-cues-widget.png",
    "go-button-pair-widget.png",
    "last-complete-cue-widget.png",
    "last-complete-cues-list-widget.png",
    "next-upcoming-cue-widget.png",
    "next-upcoming-cues-list-widget.png",
    "osc-log-widget.png",
    "page-buttons-widget.png",
    "stopwatch-widget.png",
    "timer-list-widget.png",
  ];
  const named = HELP_PAGES.flatMap((page) => [...page.markdown.matchAll(/\]\(image\/([^)]*)\)/g)].map(([, file]) => ({ page: page.id, file: file! })));

  it("ships every widget picture as a PNG, and every picture a text names is one of them", () => {
    for (const file of WIDGET_PICTURES) {
      const bytes = readFileSync(resolve(__dirname, "images", file));
      expect(bytes.subarray(1, 4).toString("latin1"), file).toBe("PNG");
      const [width, height] = [bytes.readUInt32BE(16), bytes.readUInt32BE(20)];
      expect(width * height, file).toBeGreaterThan(50 * 40);
      expect(pictureUrl(`image/${file}`), file).toBeDefined();
    }
    expect(named.length).toBeGreaterThanOrEqual(5);
    for (const { page, file } of named) expect(WIDGET_PICTURES, `${page} names ${file}`).toContain(file);
  });

  it("renders each named picture as a picture of the help page, the OSC log at the wide size", () => {
    const html = renderMarkdown("![Clock](image/clock-widget.png) ![Log](image/osc-log-widget.png) ![None](image/none.png)");
    expect(html.match(/<img [^>]*>/g)).toEqual([
      `<img src="${pictureUrl("image/clock-widget.png")}" alt="Clock" class="help-picture">`,
      `<img src="${pictureUrl("image/osc-log-widget.png")}" alt="Log" class="help-picture help-picture-wide">`,
    ]);
  });
});

describe("the help history", () => {
  it("drops what lay ahead when a page is shown after going back", () => {
    let history = startHistory("A");
    history = visit(visit(history, "B"), "C");
    history = step(step(history, -1), -1);
    expect(currentOf(history)).toBe("A");
    history = visit(history, "D");
    expect(history.entries).toEqual(["A", "D"]);
    expect(currentOf(history)).toBe("D");
    expect(canGoForward(history)).toBe(false);
    expect(canGoBack(history)).toBe(true);
    expect(step(history, 1)).toBe(history);
  });
});

describe("the help search", () => {
  const search = buildIndex(HELP_PAGES);

  it("finds pages by the beginnings of words, ten at most, ignoring case", () => {
    expect(search("   ")).toEqual([]);
    expect(search("EOS").map((r) => r.page.id)).toContain("CsvExport");
    expect(search("subscri").map((r) => r.page.id)).toContain("OscResources");
    expect(search("cue")).toHaveLength(10);
  });

  it("cuts snippets around the first occurrence of the query", () => {
    const text = `${"x".repeat(30)} needle ${"y".repeat(200)}`;
    const snippet = snippetOf(text, "needle");
    expect(snippet.startsWith("x")).toBe(true);
    expect(snippet.endsWith("...")).toBe(true);
    expect(snippetOf(`${"a ".repeat(100)}needle`, "needle").startsWith("...")).toBe(true);
    expect(snippetOf("short text", "absent")).toBe("short text");
    expect(plainText("## Title\n\n**bold** [link](#Cues)\n\n| a | b |\n|---|---|\n| c | d |")).toBe("Title bold link a b c d");
    expect([resultCountText(1, null), resultCountText(3, null), resultCountText(3, 1)]).toEqual([
      "1 result",
      "3 results",
      "2 of 3 results",
    ]);
  });
});
