// Files the page is exporting to (CSV tables). Their "SaveSuccess" reports an
// export, not a save of the show: the document keeps its own name and path.
const targets = new Set<string>();

export function markExportTarget(path: string): void {
  targets.add(path);
}

// True once for a marked path, which is then forgotten.
export function takeExportTarget(path: string): boolean {
  return targets.delete(path);
}
