import { startPage } from "../../shell/start_page";
import { ScriptPage } from "./ScriptPage";

startPage(<ScriptPage />);
