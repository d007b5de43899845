// The recent shows as the core reports them: subscribed first, then asked,
// so that no change is lost between the two.
import { useEffect, useState } from "react";

import { appInvoke } from "../../bridge/app_invoke";
import type { RecentFile } from "../../bridge/payloads";
import { useAppEvent } from "../../chrome";

export function useRecentFiles(): RecentFile[] {
  const [files, setFiles] = useState<RecentFile[]>([]);
  useAppEvent("RecentFilesChange", (event) => setFiles(Array.isArray(event.payload) ? event.payload : []));
  useEffect(() => {
    let current = true;
    void appInvoke<RecentFile[]>("get_recent_file_paths").then((list) => {
      if (current && Array.isArray(list)) setFiles(list);
    });
    return () => {
      current = false;
    };
  }, []);
  return files;
}
