import { startPage } from "../../shell/start_page";
import { AcknowledgementsPage } from "./AcknowledgementsPage";

startPage(<AcknowledgementsPage />);
