import { SeamlessTitleBar } from "../../chrome";
import { startPage } from "../../shell/start_page";
import { WelcomePage } from "./WelcomePage";

startPage(
  <>
    <SeamlessTitleBar title="Orvelle" />
    <WelcomePage />
  </>,
);
