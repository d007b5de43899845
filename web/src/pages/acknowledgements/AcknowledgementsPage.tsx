// The About window's page: credits, the program's licence (the repository's
// LICENSE.txt, packed into the page) and the open-source notices of the
// pages' and the core's libraries, one tab each.
import { useEffect, useState, type ReactNode } from "react";

import { SeamlessTitleBar, useAppTheme } from "../../chrome";
import logo from "../../assets/orvelle-logo.svg";
import { CopyButton } from "./CopyButton";
import { CORE_NOTICES_URL, fetchPageNotices, pageNoticesText } from "./notices";
import "./acknowledgements.css";

const PRODUCT = __PRODUCT_NAME__;
const CONTACT = "testing@orvelle.example";

type TabId = "acknowledgements" | "eula" | "pages" | "core";

const TABS: { id: TabId; label: string; icon: string }[] = [
  { id: "acknowledgements", label: "Acknowledgements", icon: "M12 21s-8-5-8-11a4.5 4.5 0 018-2.8A4.5 4.5 0 0120 10c0 6-8 11-8 11z" },
  { id: "eula", label: "EULA", icon: "M6 3h8l5 5v13H6zM14 3v5h5M9 13h7M9 17h7" },
  { id: "pages", label: "Page Libraries", icon: "M4 5h16v14H4zM4 9h16M8 13l-2 2 2 2M16 13l2 2-2 2" },
  { id: "core", label: "Core Libraries", icon: "M7 7h10v10H7zM10 3v4M14 3v4M10 17v4M14 17v4M3 10h4M3 14h4M17 10h4M17 14h4" },
];

function Placeholder({ lineWidth }: { lineWidth: string }) {
  return (
    <div className="about-placeholder" aria-busy="true" aria-label="Loading">
      <div className="about-skeleton" style={{ width: lineWidth, height: 16 }} />
      <div className="about-skeleton" style={{ height: 120 }} />
      <div className="about-skeleton" style={{ height: 160 }} />
    </div>
  );
}

function TextPanel({ title, intro, text, tooltip }: { title: string; intro?: string; text: string; tooltip: string }) {
  return (
    <div className="about-text-panel">
      <div className="about-text-head">
        <h2>{title}</h2>
        <CopyButton text={text} tooltip={tooltip} />
      </div>
      {intro && <p className="about-intro">{intro}</p>}
      <pre className="about-text">{text}</pre>
    </div>
  );
}

function Credits() {
  return (
    <div className="about-column">
      <section className="about-card about-credit">
        <img src={logo} alt={`${PRODUCT} Logo`} height={84} />
        <h1>{PRODUCT}</h1>
        <p>Made by the Orvelle developers for stage managers everywhere.</p>
        <p className="about-version">Version {__APP_VERSION__}</p>
      </section>
      <section className="about-card">
        <h2>Community &amp; Testing</h2>
        <p>Thank you to everyone who has been involved in testing, supporting, and providing feedback on {PRODUCT}.</p>
        <p>
          Would you like to try new versions before they are released and tell us what works in your theatre? Write to{" "}
          <span className="about-contact">{CONTACT}</span>.
        </p>
      </section>
    </div>
  );
}

function Agreement() {
  const [text, setText] = useState<string | null | undefined>(undefined);
  useEffect(() => {
    import("../../../../LICENSE.txt?raw").then(
      (module: { default: string }) => setText(module.default),
      () => setText(null),
    );
  }, []);
  if (text === undefined) return <Placeholder lineWidth="60%" />;
  if (text === null) return <pre className="about-text" />;
  return (
    <TextPanel
      title={`${PRODUCT} Licence: GNU Affero General Public License`}
      intro={`${PRODUCT} is free software: you may share and change it under the GNU Affero General Public License, version 3 or (at your option) any later version.`}
      text={text}
      tooltip="Copy agreement to clipboard"
    />
  );
}

function PageLibraries() {
  const [generated, setGenerated] = useState<string | null | undefined>(undefined);
  useEffect(() => {
    void fetchPageNotices().then(setGenerated);
  }, []);
  if (generated === undefined) return <Placeholder lineWidth="50%" />;
  return (
    <TextPanel
      title="Page Libraries"
      intro={`The pages of ${PRODUCT} are built with these open-source libraries.`}
      text={pageNoticesText(generated)}
      tooltip="Copy notices to clipboard"
    />
  );
}

function CoreLibraries() {
  const dark = useAppTheme().mode === "dark";
  return (
    <iframe
      className="about-frame"
      title="Notices of the native libraries"
      src={`${CORE_NOTICES_URL}?theme=${dark ? "dark" : "light"}`}
      style={{ background: dark ? "#333" : "#fff" }}
    />
  );
}

const CONTENT: Record<TabId, () => ReactNode> = {
  acknowledgements: () => <Credits />,
  eula: () => <Agreement />,
  pages: () => <PageLibraries />,
  core: () => <CoreLibraries />,
};

export function AcknowledgementsPage() {
  const [tab, setTab] = useState<TabId>("acknowledgements");
  return (
    <>
      <SeamlessTitleBar title="Acknowledgements and Legal" />
      <main className="about-page">
        <div className="about-tabs" role="tablist" aria-label="Acknowledgements and Legal">
          {TABS.map(({ id, label, icon }) => (
            <button
              key={id}
              type="button"
              role="tab"
              id={`about-tab-${id}`}
              aria-selected={tab === id}
              aria-controls={`about-panel-${id}`}
              className={tab === id ? "about-tab about-tab-selected" : "about-tab"}
              onClick={() => setTab(id)}
            >
              <svg viewBox="0 0 24 24" aria-hidden="true">
                <path d={icon} />
              </svg>
              {label}
            </button>
          ))}
        </div>
        {TABS.map(({ id }) => (
          <section
            key={id}
            role="tabpanel"
            id={`about-panel-${id}`}
            aria-labelledby={`about-tab-${id}`}
            hidden={tab !== id}
            className={tab === id ? "about-panel about-panel-shown" : "about-panel"}
          >
            {CONTENT[id]()}
          </section>
        ))}
      </main>
    </>
  );
}
