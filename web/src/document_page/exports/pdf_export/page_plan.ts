// Which pages the exported PDF holds, in order, for each way of printing cues.
import type { PdfExportSettings } from "../../../replica/types";

export type PrintCueOption = PdfExportSettings["printWithCues"];

export type PlanEntry =
  | { kind: "title" }
  // A source page (from 1) with its script-page layer.
  | { kind: "script"; page: number }
  // The cue sheet of a source page, a page of its own.
  | { kind: "sheet"; page: number }
  // A page twice as wide: the source page on the left, its cue sheet on the right.
  | { kind: "landscape"; page: number };

// The title page is made only for separate even pages, when asked for.
export function makesTitlePage(settings: PdfExportSettings): boolean {
  return settings.printWithCues === "seperatePageEven" && settings.generateTitlePage;
}

export function pagePlan(settings: PdfExportSettings, pageCount: number): PlanEntry[] {
  const pages = Array.from({ length: pageCount }, (_, i) => i + 1);
  switch (settings.printWithCues) {
    case "none":
      return pages.map((page) => ({ kind: "script", page }));
    case "pageLabelsOnly":
      return pages.map((page) => ({ kind: "script", page }));
    case "landscapePages":
      return pages.map((page) => ({ kind: "landscape", page }));
    case "seperatePageOdd":
      return pages.flatMap((page) => [
        { kind: "script", page },
        { kind: "sheet", page },
      ]);
    case "seperatePageEven": {
      const title = makesTitlePage(settings);
      const entries: PlanEntry[] = title ? [{ kind: "title" }] : [];
      for (const page of pages) {
        entries.push({ kind: "script", page });
        // Without a title page, page 1 faces nothing: its cue sheet is left out.
        if (title || page > 1) entries.push({ kind: "sheet", page });
      }
      return entries;
    }
  }
}
