// The small line icons of the help tree, drawn here so that they look the
// same on every system whatever fonts it has.
const PATHS: Record<string, string> = {
  home: "M3 11l9-7 9 7M5 10v10h5v-6h4v6h5V10",
  folder: "M3 6h6l2 2h10v11H3z",
  bookmark: "M6 3h12v18l-6-4-6 4z",
  tag: "M3 12V3h9l9 9-9 9zM7.5 7.5h.01",
  clipboard: "M8 4h8v3H8zM6 5H4v16h16V5h-2M8 12h8M8 16h5",
  pencil: "M4 20l4-1 11-11-3-3L5 16zM14 6l3 3",
  hash: "M9 3L7 21M17 3l-2 18M4 9h17M3 15h17",
  arrow: "M4 12h15M13 6l6 6-6 6",
  search: "M10.5 17a6.5 6.5 0 110-13 6.5 6.5 0 010 13zM15.5 15.5L21 21",
  table: "M3 5h18v14H3zM3 10h18M3 15h18M9 5v14",
  info: "M12 21a9 9 0 110-18 9 9 0 010 18zM12 11v6M12 7.5h.01",
  wrench: "M14 6a4 4 0 015 5l-9 9-3-3 9-9a4 4 0 01-2-2z",
  play: "M7 4l13 8-13 8z",
  keyboard: "M2 6h20v12H2zM6 10h.01M10 10h.01M14 10h.01M18 10h.01M7 14h10",
  grid: "M4 4h7v7H4zM13 4h7v7h-7zM4 13h7v7H4zM13 13h7v7h-7z",
  warning: "M12 3l10 18H2zM12 10v5M12 18h.01",
  file: "M6 3h8l5 5v13H6zM14 3v5h5",
  printer: "M7 9V3h10v6M5 18H3V9h18v9h-2M7 14h10v7H7z",
  list: "M8 6h13M8 12h13M8 18h13M3 6h.01M3 12h.01M3 18h.01",
  merge: "M6 3v6a6 6 0 006 6h6M15 12l3 3-3 3M6 21v-6",
  puzzle: "M4 8h4a2 2 0 114 0h4v4a2 2 0 110 4v4H4z",
  flag: "M5 21V4h11l-2 4 2 4H5",
  timer: "M12 21a8 8 0 110-16 8 8 0 010 16zM12 9v4l2.5 2.5M9 2h6",
  antenna: "M12 12v9M8.5 8.5a5 5 0 017 0M5.5 5.5a9 9 0 0113 0M12 12h.01",
  sliders: "M6 3v18M12 3v18M18 3v18M4 8h4M10 15h4M16 10h4",
  link: "M10 14a4 4 0 005.7 0l3-3a4 4 0 00-5.7-5.7l-1 1M14 10a4 4 0 00-5.7 0l-3 3a4 4 0 005.7 5.7l1-1",
  globe: "M12 21a9 9 0 110-18 9 9 0 010 18zM3 12h18M12 3a14 14 0 010 18M12 3a14 14 0 000 18",
  send: "M3 11l18-8-8 18-2-8z",
  clock: "M12 21a9 9 0 110-18 9 9 0 010 18zM12 7v5l3 3",
  window: "M3 4h18v16H3zM3 8h18",
  layers: "M12 3l9 5-9 5-9-5zM3 13l9 5 9-5",
  export: "M12 15V3M7 8l5-5 5 5M5 13v8h14v-8",
};

export function HelpIcon({ name }: { name: string }) {
  return (
    <svg className="help-icon" viewBox="0 0 24 24" aria-hidden="true">
      <path d={PATHS[name] ?? PATHS.file} />
    </svg>
  );
}
