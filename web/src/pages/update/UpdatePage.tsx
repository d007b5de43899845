// The update window's page: the download's progress and the release notes,
// then, once the new version is verified and in place, the restart that
// starts it.
import { useCallback, useEffect, useState } from "react";

import { appInvoke } from "../../bridge/app_invoke";
import { ProgressBar, SeamlessTitleBar, useAppEvent } from "../../chrome";
import { changelogOf, finished, initialDownload, isFinished, isInstalling, withProgress } from "./download_state";
import "./update.css";

export function UpdatePage() {
  const [download, setDownload] = useState(initialDownload);
  const [changelog] = useState(() => changelogOf(location.search));
  const done = isFinished(download);

  useAppEvent("DownloadProgress", (event) => setDownload((state) => withProgress(state, event.payload)));
  useAppEvent("DownloadFinish", () => setDownload(finished));

  const restart = useCallback(() => void appInvoke("restart_app"), []);
  useEffect(() => {
    if (!done) return undefined;
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Enter") restart();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [done, restart]);

  return (
    <>
      <SeamlessTitleBar title="Update Orvelle" />
      <main className="update-page">
        <div className="update-column">
          <h2>{done ? "Download Complete" : isInstalling(download) ? "Installing Update" : "Downloading Update"}</h2>
          <ProgressBar value={download.percent} />
          <p className="update-figures">
            {download.downloadedMb} MB / {download.totalMb} MB
          </p>
          {changelog !== "" && (
            <section className="update-notes" aria-label="What's New">
              <h3>What's New:</h3>
              <p>{changelog}</p>
            </section>
          )}
          {done && (
            <button type="button" className="update-restart" onClick={restart}>
              Restart to Update
            </button>
          )}
        </div>
      </main>
    </>
  );
}
