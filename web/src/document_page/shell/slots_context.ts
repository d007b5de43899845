// The page's slots (./slots.ts) for the parts deep inside the views that fill them.
import { createContext } from "react";

import type { DocumentPageSlots } from "./slots";

export const SlotsContext = createContext<DocumentPageSlots>({});
