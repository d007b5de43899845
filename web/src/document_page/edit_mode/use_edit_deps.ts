// What the edit-mode gestures share: the replica and its actions, the page's
// services, and the current page layout read from the viewer when needed.
import { useMemo } from "react";

import { createSessionActions } from "../../replica/session_actions";
import { useReplica, useShowActions } from "../hooks";
import { usePageServices } from "../page_services";
import { EMPTY_LAYOUT, measurePageLayout } from "../viewer/page_layout";
import type { AddCuesDeps } from "./add_cues";

export type EditDeps = AddCuesDeps;

export function useEditDeps(): EditDeps {
  const replica = useReplica();
  const services = usePageServices();
  const show = useShowActions();
  return useMemo(() => {
    const layout = () => {
      const context = services.view.current;
      return context ? measurePageLayout(context.viewer) : EMPTY_LAYOUT;
    };
    return {
      replica,
      services,
      show,
      session: createSessionActions(replica),
      metrics: () => layout().metrics,
      zoom: () => services.view.current?.viewer.currentZoom ?? 1,
    };
  }, [replica, services, show]);
}
