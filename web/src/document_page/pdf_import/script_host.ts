// The document page as the script replacement and the import dialog's
// document form reach it: the replica's cues and actions, and the viewer,
// which opens a new script when the page's replaced script changes.
import type { ShowActions } from "../../replica/actions/show_actions";
import type { DocumentReplica } from "../../replica/replica";
import type { SessionActions } from "../../replica/session_actions";
import type { PageServices } from "../page_services";
import { pdfjsAssets, pdfjsLib, pdfWorker } from "../viewer/pdfjs";
import { getPageCount, getPDFDataPromise, zoomOut } from "../viewer/viewer_adapter";
import type { ReplaceScriptInput } from "../../pdf_import/use_pdf_import";
import { migrateThroughCore, replaceScript, type PageSize, type ScriptHost } from "./replace_script";

// How long the viewer may take to show a new script before the marks are left as they are.
const OPEN_TIMEOUT_MS = 60_000;

export async function pdfPageSizes(pdf: Uint8Array): Promise<PageSize[]> {
  // The library takes its copy's buffer over to its worker.
  const task = pdfjsLib.getDocument({ ...pdfjsAssets, data: pdf.slice(), worker: pdfWorker() });
  try {
    const document = await task.promise;
    const sizes: PageSize[] = [];
    for (let page = 1; page <= document.numPages; page++) {
      const { width, height } = (await document.getPage(page)).getViewport({ scale: 1 });
      sizes.push({ width, height });
    }
    return sizes;
  } finally {
    void task.destroy();
  }
}

// Resolves once the viewer shows these bytes (true), or false after the
// timeout. A new viewer is published once its document has loaded, but its
// pages are laid out a moment later: both are watched.
function viewerShows(services: PageServices, pdf: Uint8Array): Promise<boolean> {
  return new Promise((resolve) => {
    const shown = () => services.view.current?.viewer.loadedBytes === pdf && getPageCount(services.view.current) > 0;
    let unwatchPages = () => {};
    const watchPages = () => {
      unwatchPages();
      unwatchPages = services.view.current?.viewer.subscribe((change) => change === "layout" && check()) ?? (() => {});
    };
    const unwatchView = services.view.subscribe(() => {
      watchPages();
      check();
    });
    const timer = setTimeout(() => done(false), OPEN_TIMEOUT_MS);
    function done(answer: boolean) {
      unwatchView();
      unwatchPages();
      clearTimeout(timer);
      resolve(answer);
    }
    function check() {
      if (shown()) done(true);
    }
    watchPages();
    check();
  });
}

export interface ScriptHostDeps {
  replica: DocumentReplica;
  services: PageServices;
  show: ShowActions;
  session: SessionActions;
}

export function documentScriptHost({ replica, services, show, session }: ScriptHostDeps): ScriptHost {
  const view = () => services.view.current;
  return {
    cues: () => replica.readShow().cues,
    viewerBytes: async () => view()?.viewer.originalBytes(),
    viewerPageCount: () => getPageCount(view()),
    pageSizes: pdfPageSizes,
    openScript: (pdf) => {
      services.replacedScript.update(() => pdf);
      return viewerShows(services, pdf);
    },
    zoomOut: () => zoomOut(view()),
    migrate: migrateThroughCore,
    show,
    clearAllCueSelections: () => session.clearAllCueSelections(),
    recomputeCueWarnings: () => services.warnings.schedule(),
  };
}

// What the import dialog's document form asks of the page.
export function documentImportTarget(deps: ScriptHostDeps, viewerReady: boolean) {
  const host = documentScriptHost(deps);
  return {
    viewerReady,
    currentPdfBytes: async () => (await getPDFDataPromise(deps.services.view.current)) ?? null,
    cuePages: () => deps.replica.readShow().cues.map((cue) => cue.cuePosition.page),
    replaceScript: (input: ReplaceScriptInput) => replaceScript(host, input),
  };
}
