import { createRoot } from "react-dom/client";

import { AppShell, SeamlessTitleBar } from "../../chrome";
import { bootPage } from "../../shell/boot";
import { WelcomePage } from "./WelcomePage";

const root = document.getElementById("root")!;
void bootPage(root).then((booted) => {
  if (!booted) return;
  root.textContent = "";
  createRoot(root).render(
    <AppShell>
      <SeamlessTitleBar title="Orvelle" />
      <WelcomePage />
    </AppShell>,
  );
});
