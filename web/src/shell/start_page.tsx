// A page's entry: paints the page frame at once, in the user's theme, with
// "Initializing..." inside it while the page boots (./boot), then the
// page's content, marking when that first reached the screen (the mark
// "page:content-shown", which the start benchmarks read).
import { useEffect, useState, type ReactNode } from "react";
import { createRoot } from "react-dom/client";

import { AppShell } from "../chrome";
import { bootPage, type BootResult } from "./boot";
import "./start_page.css";

export function BootGate({ booting, children }: { booting: Promise<BootResult>; children: ReactNode }) {
  const [booted, setBooted] = useState<BootResult | undefined>(undefined);
  useEffect(() => {
    let live = true;
    void booting.then((result) => live && setBooted(result));
    return () => {
      live = false;
    };
  }, [booting]);
  if (booted && !("failure" in booted))
    return (
      <>
        {children}
        <ContentShownMark />
      </>
    );
  return <div className="page-initializing">{booted ? booted.failure : "Initializing..."}</div>;
}

function ContentShownMark(): null {
  useEffect(() => {
    let timer: ReturnType<typeof setTimeout> | undefined;
    // The frame that holds the content is on screen once this frame's work is done.
    const frame = requestAnimationFrame(() => (timer = setTimeout(() => performance.mark("page:content-shown"))));
    return () => {
      cancelAnimationFrame(frame);
      clearTimeout(timer);
    };
  }, []);
  return null;
}

export function startPage(content: ReactNode): void {
  const booting = bootPage();
  createRoot(document.getElementById("root")!).render(
    <AppShell>
      <BootGate booting={booting}>{content}</BootGate>
    </AppShell>,
  );
}
