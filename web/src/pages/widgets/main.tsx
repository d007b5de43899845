import { startPage } from "../../shell/start_page";
import { WidgetsPage } from "./WidgetsPage";

startPage(<WidgetsPage />);
