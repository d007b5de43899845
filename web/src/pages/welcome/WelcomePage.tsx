// The welcome window's page: what a stage manager sees when no show is
// open. The recent shows with their state and actions, the two ways to
// start, joining a show another computer hosts, and the help and About
// windows. Every action is a command to the core; the page keeps only what
// it shows.
import { useEffect, useState } from "react";

import { appEmitTo } from "../../bridge/app_events";
import { appInvoke } from "../../bridge/app_invoke";
import { currentWindowLabel } from "../../bridge/shell_info";
import logo from "../../assets/orvelle-logo.svg";
import { JoinCollaborationDialog } from "./JoinCollaborationDialog";
import { PdfImportHost } from "./PdfImportHost";
import { RecentFilesTable } from "./RecentFilesTable";
import { Icon } from "./icons";
import "./welcome.css";

const WIDE_WINDOW = 800;

function useWide(): boolean {
  const [wide, setWide] = useState(() => window.innerWidth >= WIDE_WINDOW);
  useEffect(() => {
    const follow = () => setWide(window.innerWidth >= WIDE_WINDOW);
    window.addEventListener("resize", follow);
    return () => window.removeEventListener("resize", follow);
  }, []);
  return wide;
}

const openFile = () => void appInvoke("new_window_open_file");
const newFromPdf = () => void appEmitTo(currentWindowLabel(), "OpenPdfImport", null).catch(() => undefined);
const openDocumentation = () => void appInvoke("open_documentation_window_command");
const openAcknowledgements = () => void appInvoke("open_acknowledgements_window_command");

function HelpButtons({ onJoin }: { onJoin: () => void }) {
  return (
    <div className="welcome-small-buttons">
      <button type="button" className="welcome-button welcome-outlined welcome-small" onClick={onJoin}>
        <Icon name="network" /> Join a Collaboration
      </button>
      <button type="button" className="welcome-button welcome-outlined welcome-small" onClick={openDocumentation}>
        <Icon name="book" /> Documentation
      </button>
      <button type="button" className="welcome-button welcome-outlined welcome-small" onClick={openAcknowledgements}>
        <Icon name="gavel" /> Acknowledgements &amp; Legal
      </button>
    </div>
  );
}

export function WelcomePage() {
  const wide = useWide();
  const [joining, setJoining] = useState(false);
  const join = () => setJoining(true);

  const recent = (
    <section className="welcome-card" aria-labelledby="welcome-recent-heading">
      <div className="welcome-card-head">
        <button type="button" id="welcome-recent-heading" className="welcome-button welcome-contained welcome-heading-button" tabIndex={-1}>
          Recent Files
        </button>
      </div>
      <RecentFilesTable />
    </section>
  );

  return (
    <main className={wide ? "welcome welcome-wide" : "welcome welcome-narrow"}>
      {wide ? (
        <div className="welcome-grid">
          <div className="welcome-logo-cell">
            <img src={logo} alt="Logo" className="welcome-logo" />
            <h1 className="welcome-name">{__PRODUCT_NAME__}</h1>
            <p className="welcome-version">Version {__APP_VERSION__}</p>
          </div>
          {recent}
          <div className="welcome-start">
            <button type="button" className="welcome-button welcome-contained welcome-large" onClick={newFromPdf}>
              <Icon name="newFile" /> New File from PDF
            </button>
            <button type="button" className="welcome-button welcome-contained welcome-large" onClick={openFile}>
              <Icon name="openFolder" /> Open File
            </button>
          </div>
          <HelpButtons onJoin={join} />
        </div>
      ) : (
        <>
          <div className="welcome-upper">
            <img src={logo} alt="Logo" className="welcome-logo welcome-logo-small" />
            <div className="welcome-start-row">
              <button type="button" className="welcome-button welcome-contained" onClick={openFile}>
                <Icon name="openFolder" /> Open File
              </button>
              <button type="button" className="welcome-button welcome-outlined" onClick={newFromPdf}>
                <Icon name="newFile" /> New File from PDF
              </button>
            </div>
            <HelpButtons onJoin={join} />
          </div>
          <div className="welcome-lower">{recent}</div>
        </>
      )}
      {joining && <JoinCollaborationDialog onClose={() => setJoining(false)} />}
      <PdfImportHost />
    </main>
  );
}
