// Help texts as HTML: Markdown rendered with raw HTML switched off (so the
// texts can hold no markup of their own), pictures taken from the pictures
// shipped with the pages, and the search highlight marked in the result.
import MarkdownIt from "markdown-it";

const markdown = new MarkdownIt({ html: false, linkify: false, typographer: false });

const pictures = import.meta.glob<string>("./images/*.png", { query: "?url", import: "default", eager: true });

// "image/<file>" names one of the widget pictures.
export function pictureUrl(source: string): string | undefined {
  if (!source.startsWith("image/")) return undefined;
  return pictures[`./images/${source.slice("image/".length)}`];
}

const defaultImage = markdown.renderer.rules.image!;
markdown.renderer.rules.image = (tokens, index, options, env, self) => {
  const token = tokens[index]!;
  const source = token.attrGet("src") ?? "";
  const url = pictureUrl(source);
  if (source.startsWith("image/")) {
    if (!url) return "";
    token.attrSet("src", url);
    const file = source.slice("image/".length);
    token.attrJoin("class", file === "osc-log-widget.png" ? "help-picture help-picture-wide" : "help-picture");
  }
  return defaultImage(tokens, index, options, env, self);
};

export function renderMarkdown(text: string): string {
  return markdown.render(text);
}

const HIGHLIGHTED = "p, li, h1, h2, h3, h4, h5, h6, code, strong, em, a, td, th";

// Marks every occurrence of `text` (literal, ignoring case) in the readable
// elements under `root`.
export function highlightText(root: HTMLElement, text: string): void {
  const needle = text.toLowerCase();
  if (needle === "") return;
  const walker = root.ownerDocument.createTreeWalker(root, NodeFilter.SHOW_TEXT);
  const nodes: Text[] = [];
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    const parent = node.parentElement;
    if (parent && parent.closest(HIGHLIGHTED) && node.nodeValue?.toLowerCase().includes(needle)) nodes.push(node as Text);
  }
  for (const node of nodes) {
    const value = node.nodeValue ?? "";
    const lower = value.toLowerCase();
    const fragment = root.ownerDocument.createDocumentFragment();
    let from = 0;
    for (let at = lower.indexOf(needle); at >= 0; at = lower.indexOf(needle, at + needle.length)) {
      fragment.append(value.slice(from, at));
      const mark = root.ownerDocument.createElement("mark");
      mark.className = "help-highlight";
      mark.textContent = value.slice(at, at + needle.length);
      fragment.append(mark);
      from = at + needle.length;
    }
    fragment.append(value.slice(from));
    node.replaceWith(fragment);
  }
}
