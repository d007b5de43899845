// A page's entry: paints the page frame at once, in the user's theme, with
// "Initializing..." inside it while the page boots (./boot), then the
// page's content.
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
  if (booted && !("failure" in booted)) return <>{children}</>;
  return <div className="page-initializing">{booted ? booted.failure : "Initializing..."}</div>;
}

export function startPage(content: ReactNode): void {
  const booting = bootPage();
  createRoot(document.getElementById("root")!).render(
    <AppShell>
      <BootGate booting={booting}>{content}</BootGate>
    </AppShell>,
  );
}
