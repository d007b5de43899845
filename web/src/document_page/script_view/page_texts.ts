// The plain text of every page of the loaded script (its text items joined
// by blanks), read once per document.
import type { PDFDocumentProxy } from "../viewer/pdfjs";

const cache = new WeakMap<PDFDocumentProxy, Promise<string[]>>();

export function pageTexts(document: PDFDocumentProxy): Promise<string[]> {
  let texts = cache.get(document);
  if (!texts) {
    texts = (async () => {
      const pages: string[] = [];
      for (let page = 1; page <= document.numPages; page++) {
        const content = await (await document.getPage(page)).getTextContent();
        pages.push(content.items.map((item) => ("str" in item ? item.str : "")).join(" "));
      }
      return pages;
    })();
    cache.set(document, texts);
  }
  return texts;
}
