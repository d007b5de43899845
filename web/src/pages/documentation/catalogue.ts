// The help pages: their ids (the same 35 the core knows), titles, icons and
// places in the tree, with their Markdown texts from ./content/<id>.md.
export const DOCUMENTATION_PAGE_IDS = [
  "Overview",
  "FileManagement",
  "Cues",
  "CueCategories",
  "CopyPaste",
  "Annotation",
  "RenumberCues",
  "GoToCue",
  "Find",
  "TableView",
  "AboutFile",
  "EditMode",
  "PerformanceMode",
  "PerformanceModeControls",
  "PerformanceViewCustomization",
  "Widgets",
  "Warnings",
  "ImportingNewPdf",
  "PdfExport",
  "CsvExport",
  "MergingShows",
  "CueExtensions",
  "CueFlags",
  "ShowTimers",
  "OscApi",
  "OscControl",
  "OscResources",
  "OscReferences",
  "OscResourceCues",
  "OscResourceCueCategories",
  "OscResourceTimers",
  "OscResourceNetworkDestinations",
  "OscResourceWarnings",
  "Osc",
  "Clock",
] as const;

export type DocumentationPageId = (typeof DOCUMENTATION_PAGE_IDS)[number];

export interface HelpPage {
  id: DocumentationPageId;
  title: string;
  icon: string; // a HelpIcon name
  parentId?: DocumentationPageId;
  markdown: string;
}

type PageHead = Omit<HelpPage, "markdown">;

// Catalogue order is tree order: a parent's children keep this order.
const heads: PageHead[] = [
  { id: "Overview", title: "Overview", icon: "home" },
  { id: "FileManagement", title: "File Management", icon: "folder" },
  { id: "Cues", title: "Cues", icon: "bookmark" },
  { id: "CueCategories", title: "Cue Categories", icon: "tag" },
  { id: "CopyPaste", title: "Copy/Paste", icon: "clipboard" },
  { id: "Annotation", title: "Annotation", icon: "pencil" },
  { id: "RenumberCues", title: "Renumber Cues", icon: "hash" },
  { id: "GoToCue", title: "Go To Cue", icon: "arrow" },
  { id: "Find", title: "Find", icon: "search" },
  { id: "TableView", title: "Table View", icon: "table" },
  { id: "AboutFile", title: "About File", icon: "info" },
  { id: "EditMode", title: "Edit Mode", icon: "wrench" },
  { id: "PerformanceMode", title: "Performance Mode", icon: "play" },
  { id: "PerformanceModeControls", title: "Performance Mode Controls", icon: "keyboard", parentId: "PerformanceMode" },
  { id: "PerformanceViewCustomization", title: "Performance View Customization", icon: "layers", parentId: "PerformanceMode" },
  { id: "Widgets", title: "Widgets", icon: "grid" },
  { id: "Warnings", title: "Warnings", icon: "warning" },
  { id: "ImportingNewPdf", title: "Importing new PDF", icon: "file" },
  { id: "PdfExport", title: "PDF Export", icon: "printer" },
  { id: "CsvExport", title: "CSV Export", icon: "export" },
  { id: "MergingShows", title: "Merging Shows", icon: "merge" },
  { id: "CueExtensions", title: "Cue Extensions", icon: "puzzle" },
  { id: "CueFlags", title: "Cue Flags", icon: "flag", parentId: "CueExtensions" },
  { id: "ShowTimers", title: "Show Timers", icon: "timer", parentId: "CueExtensions" },
  { id: "OscApi", title: "OSC API", icon: "antenna" },
  { id: "OscControl", title: "Control API", icon: "sliders", parentId: "OscApi" },
  { id: "OscResources", title: "Resource API", icon: "list", parentId: "OscApi" },
  { id: "OscReferences", title: "Item References", icon: "link", parentId: "OscApi" },
  { id: "OscResourceCues", title: "OSC: Cues", icon: "bookmark", parentId: "OscApi" },
  { id: "OscResourceCueCategories", title: "OSC: Cue Categories", icon: "tag", parentId: "OscApi" },
  { id: "OscResourceTimers", title: "OSC: Timers", icon: "timer", parentId: "OscApi" },
  { id: "OscResourceNetworkDestinations", title: "OSC: Network Destinations", icon: "globe", parentId: "OscApi" },
  { id: "OscResourceWarnings", title: "OSC: Warnings", icon: "warning", parentId: "OscApi" },
  { id: "Osc", title: "OSC Cue Extension", icon: "send", parentId: "CueExtensions" },
  { id: "Clock", title: "Clock", icon: "clock", parentId: "CueExtensions" },
];

const texts = import.meta.glob<string>("./content/*.md", { query: "?raw", import: "default", eager: true });

export const HELP_PAGES: HelpPage[] = heads.map((head) => ({
  ...head,
  markdown: texts[`./content/${head.id}.md`] ?? "",
}));

const byId = new Map(HELP_PAGES.map((page) => [page.id as string, page]));

export function findPage(id: string): HelpPage | undefined {
  return byId.get(id);
}

export function isPageId(id: string): id is DocumentationPageId {
  return byId.has(id);
}

// The page ids from the top of the tree down to the page's parent.
export function ancestorsOf(id: string): DocumentationPageId[] {
  const chain: DocumentationPageId[] = [];
  const seen = new Set<string>();
  let parent = findPage(id)?.parentId;
  while (parent && isPageId(parent) && !seen.has(parent)) {
    seen.add(parent);
    chain.unshift(parent);
    parent = findPage(parent)?.parentId;
  }
  return chain;
}

export interface TreeEntry {
  page: HelpPage;
  children: TreeEntry[];
}

// Pages without a parent in the catalogue stand at the top.
export function buildTree(pages: HelpPage[] = HELP_PAGES): TreeEntry[] {
  const ids = new Set(pages.map((page) => page.id as string));
  const entries = new Map(pages.map((page) => [page.id as string, { page, children: [] } as TreeEntry]));
  const top: TreeEntry[] = [];
  for (const page of pages) {
    const entry = entries.get(page.id)!;
    if (page.parentId && ids.has(page.parentId)) entries.get(page.parentId)!.children.push(entry);
    else top.push(entry);
  }
  return top;
}

export function hasChildren(id: string): boolean {
  return HELP_PAGES.some((page) => page.parentId === id);
}
