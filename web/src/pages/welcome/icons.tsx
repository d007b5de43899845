// The welcome page's line icons.
const PATHS = {
  newFile: "M6 3h8l5 5v13H6zM14 3v5h5M12.5 11v7M9 14.5h7",
  openFolder: "M3 19V6h6l2 2h8v3M3 19l3-8h16l-3 8z",
  book: "M4 5a2 2 0 012-2h13v16H6a2 2 0 00-2 2zM4 5v16M8 7h7",
  gavel: "M13 4l6 6M11 6l6 6M9 8l4 4-7 7-4-4zM15 21h6",
  network: "M12 4v5M5 20v-4h14v4M12 13V9M9 4h6v5H9zM3 20h4M17 20h4",
  more: "M12 6h.01M12 12h.01M12 18h.01",
  warning: "M12 3l10 18H2zM12 10v5M12 18h.01",
  folder: "M3 6h6l2 2h10v11H3z",
  remove: "M4 7h16M10 11v6M14 11v6M6 7l1 13h10l1-13",
  listRemove: "M4 6h11M4 12h11M4 18h7M15 18h6",
  search: "M10.5 17a6.5 6.5 0 110-13 6.5 6.5 0 010 13zM15.5 15.5L21 21",
} as const;

export type IconName = keyof typeof PATHS;

export function Icon({ name }: { name: IconName }) {
  return (
    <svg className="welcome-icon" viewBox="0 0 24 24" aria-hidden="true">
      <path d={PATHS[name]} />
    </svg>
  );
}
