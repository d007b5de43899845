import { startPage } from "../../shell/start_page";
import { DocumentationPage } from "./DocumentationPage";

startPage(<DocumentationPage />);
