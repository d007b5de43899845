import { startPage } from "../../shell/start_page";
import { UpdatePage } from "./UpdatePage";

startPage(<UpdatePage />);
