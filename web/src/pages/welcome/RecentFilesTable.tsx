// The recent shows, newest first: a click opens one (or explains that it
// is missing); each row's "More actions" menu shows the file in its folder,
// removes it from the list or deletes it.
import { useEffect, useRef, useState } from "react";

import { appInvoke } from "../../bridge/app_invoke";
import type { RecentFile } from "../../bridge/payloads";
import { Icon } from "./icons";
import { MiddleTruncatedPath } from "./MiddleTruncatedPath";
import { confirmDelete, fileNotFound } from "./native_dialogs";
import { useRecentFiles } from "./recent_files";

const openRecent = (file: RecentFile) =>
  file.status === "missing" ? void fileNotFound(file.path) : void appInvoke("new_window_with_file", { file: file.path });

function RowMenu({ file, anchor, onClose }: { file: RecentFile; anchor: HTMLElement; onClose: () => void }) {
  const menu = useRef<HTMLDivElement>(null);
  const rect = anchor.getBoundingClientRect();
  useEffect(() => {
    menu.current?.querySelector<HTMLButtonElement>("button:not(:disabled)")?.focus();
    const outside = (event: MouseEvent) => {
      if (!menu.current?.contains(event.target as Node) && !anchor.contains(event.target as Node)) onClose();
    };
    const escape = (event: KeyboardEvent) => event.key === "Escape" && onClose();
    document.addEventListener("mousedown", outside);
    document.addEventListener("keydown", escape);
    return () => {
      document.removeEventListener("mousedown", outside);
      document.removeEventListener("keydown", escape);
    };
  }, [anchor, onClose]);

  const act = (action: () => void) => () => {
    onClose();
    action();
  };
  const remove = () => void appInvoke("remove_recent_file_entry_command", { path: file.path });
  const reveal = () => void appInvoke("reveal_recent_file_in_folder_command", { path: file.path });
  const deleteFile = async () => {
    const confirmed = await confirmDelete(file.path);
    onClose();
    if (confirmed) await appInvoke("delete_recent_file_command", { path: file.path });
  };
  return (
    <div
      ref={menu}
      className="welcome-menu"
      role="menu"
      data-surface=""
      style={{ top: rect.bottom + 4, left: Math.max(8, rect.right - 220) }}
    >
      <button type="button" role="menuitem" disabled={file.status === "missing"} onClick={act(reveal)}>
        <Icon name="folder" /> Show in Folder
      </button>
      <button type="button" role="menuitem" onClick={act(remove)}>
        <Icon name="listRemove" /> Remove from Recents
      </button>
      <button type="button" role="menuitem" className="welcome-menu-danger" onClick={() => void deleteFile()}>
        <Icon name="remove" /> Delete File
      </button>
    </div>
  );
}

export function RecentFilesTable() {
  const files = useRecentFiles();
  const [menu, setMenu] = useState<{ file: RecentFile; anchor: HTMLElement } | null>(null);
  return (
    <div className="welcome-recent-box">
      <table className="welcome-recent" aria-label="Recent Files">
        <colgroup>
          <col />
          <col style={{ width: 40 }} />
        </colgroup>
        <tbody>
          {files.length === 0 && (
            <tr>
              <td colSpan={2} className="welcome-recent-empty">
                No Recent Files
              </td>
            </tr>
          )}
          {files.map((file) => (
            <tr
              key={file.path}
              className={menu?.file.path === file.path ? "welcome-row welcome-row-menu" : "welcome-row"}
              tabIndex={0}
              aria-label={file.path}
              onClick={() => openRecent(file)}
              onKeyDown={(event) => {
                if (event.key === "Enter" && event.target === event.currentTarget) openRecent(file);
              }}
            >
              <td>
                <div className="welcome-row-path">
                  <span className="welcome-row-status">
                    {file.status === "missing" && (
                      <span title="Could not locate this file" aria-label="Could not locate this file">
                        <Icon name="warning" />
                      </span>
                    )}
                  </span>
                  <MiddleTruncatedPath path={file.path} />
                </div>
              </td>
              <td className="welcome-row-actions">
                <button
                  type="button"
                  className="welcome-more"
                  aria-label="More actions"
                  aria-haspopup="menu"
                  onClick={(event) => {
                    event.stopPropagation();
                    const anchor = event.currentTarget;
                    setMenu((open) => (open?.file.path === file.path ? null : { file, anchor }));
                  }}
                >
                  <Icon name="more" />
                </button>
              </td>
            </tr>
          ))}
        </tbody>
      </table>
      {menu && <RowMenu file={menu.file} anchor={menu.anchor} onClose={() => setMenu(null)} />}
    </div>
  );
}
