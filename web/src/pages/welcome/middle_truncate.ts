// A path shortened in the middle to fit one line: the start of the folders
// and the whole file name are kept as long as they fit; a file name that
// does not fit is itself shortened in the middle, keeping its extension.
export type Fits = (text: string) => boolean;

const ELLIPSIS = "...";

function lastSeparatorIndex(path: string): number {
  return Math.max(path.lastIndexOf("/"), path.lastIndexOf("\\"));
}

export function truncateFileName(name: string, fits: Fits): string {
  if (fits(name)) return name;
  const dot = name.lastIndexOf(".");
  const hasExtension = dot > 0 && dot < name.length - 1;
  const stem = hasExtension ? name.slice(0, dot) : name;
  const extension = hasExtension ? name.slice(dot) : "";
  const candidate = (kept: number) =>
    stem.slice(0, Math.ceil(kept / 2)) + ELLIPSIS + stem.slice(stem.length - Math.floor(kept / 2)) + extension;
  let low = 1;
  let high = stem.length - 1;
  let best: string | undefined;
  while (low <= high) {
    const middle = Math.floor((low + high) / 2);
    const text = candidate(middle);
    if (fits(text)) {
      best = text;
      low = middle + 1;
    } else {
      high = middle - 1;
    }
  }
  if (best !== undefined) return best;
  if (fits(ELLIPSIS + extension)) return ELLIPSIS + extension;
  if (fits(ELLIPSIS)) return ELLIPSIS;
  return name;
}

// The folder prefixes of a folder path, longest first ("/a/b" gives "/a/b", "/a").
function folderPrefixes(folder: string, separator: string): string[] {
  const rooted = folder.startsWith("/");
  const parts = folder.split(/[/\\]/).filter((part) => part !== "");
  const prefixes: string[] = [];
  for (let count = parts.length; count >= 1; count--) {
    const joined = parts.slice(0, count).join(separator);
    prefixes.push(rooted ? `/${joined}` : joined);
  }
  return prefixes;
}

export function middleTruncatePath(path: string, fits: Fits): string {
  if (fits(path)) return path;
  const at = lastSeparatorIndex(path);
  if (at < 0) return truncateFileName(path, fits);
  const separator = path[at]!;
  const name = path.slice(at + 1);
  const short = ELLIPSIS + separator + name;
  if (!fits(short)) return truncateFileName(name, fits);
  for (const prefix of folderPrefixes(path.slice(0, at), separator)) {
    const candidate = prefix + separator + ELLIPSIS + separator + name;
    if (fits(candidate)) return candidate;
  }
  if (/^[A-Za-z]:[/\\]/.test(path)) {
    const candidate = path.slice(0, 2) + separator + ELLIPSIS + separator + name;
    if (fits(candidate)) return candidate;
  }
  if (path.startsWith("/")) {
    const candidate = `/${separator}${ELLIPSIS}${separator}${name}`.replace(/\/{2,}/g, "/");
    if (fits(candidate)) return candidate;
  }
  return short;
}

// Text widths from a canvas in the element's font; 8 px a character when
// the canvas cannot measure.
export function measurerFor(element: HTMLElement): (text: string) => number {
  const style = getComputedStyle(element);
  const font = `${style.fontWeight || "normal"} ${style.fontSize || "14px"} ${style.fontFamily || "sans-serif"}`;
  let context: CanvasRenderingContext2D | null = null;
  try {
    context = document.createElement("canvas").getContext("2d");
  } catch {
    context = null;
  }
  if (!context) return (text) => text.length * 8;
  context.font = font;
  return (text) => {
    try {
      return context!.measureText(text).width;
    } catch {
      return text.length * 8;
    }
  };
}
