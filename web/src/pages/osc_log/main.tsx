import { startPage } from "../../shell/start_page";
import { OscLogPage } from "./OscLogPage";

startPage(<OscLogPage />);
