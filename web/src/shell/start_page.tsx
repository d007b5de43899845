// A page's entry: boots the page (./boot), then renders its content inside
// the page frame.
import type { ReactNode } from "react";
import { createRoot } from "react-dom/client";

import { AppShell } from "../chrome";
import { bootPage } from "./boot";

export function startPage(content: ReactNode): void {
  const root = document.getElementById("root")!;
  void bootPage(root).then((booted) => {
    if (!booted) return;
    root.textContent = "";
    createRoot(root).render(<AppShell>{content}</AppShell>);
  });
}
