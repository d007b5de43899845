// A document page stand-in for tests of the script replacement: a show
// state changed by the real cue actions, a viewer that records what it
// opens, and a core answering the migration from a table.
import * as cueActions from "../../replica/actions/cues";
import { show } from "../../replica/testing/builders";
import type { Cue, PagePoint, ShowState } from "../../replica/types";
import type { MigrationReport } from "../../common/pdf_migration";
import type { PageSize, ScriptHost } from "./replace_script";

export const LETTER: PageSize = { width: 612, height: 792 };
export const OLD_PDF = new Uint8Array([1]);
export const NEW_PDF = new Uint8Array([2]);

export const at = (page: number, y = 500, x = 40): PagePoint => ({ x, y, page });

export interface Stage {
  show: ShowState;
  host: ScriptHost;
  opened: Uint8Array[];
  migrations: Record<string, unknown>[];
  events: string[];
}

export interface StageOptions {
  cues: Cue[];
  oldPages?: number;
  newSizes?: PageSize[];
  // The core's answer: a report, a failure text, or null (cancelled).
  answer?: MigrationReport | { failure: string } | null;
  viewer?: boolean;
  onMigrate?: () => void;
  // In place of the table's answer: the page's own call of the core.
  migrate?: ScriptHost["migrate"];
}

export function stage({ cues, oldPages = 4, newSizes = Array(4).fill(LETTER), answer = null, viewer = true, onMigrate, migrate }: StageOptions): Stage {
  const state = show(cues);
  const opened: Uint8Array[] = [];
  const migrations: Record<string, unknown>[] = [];
  const events: string[] = [];
  const act =
    <A extends unknown[]>(name: string, action: (draft: ShowState, ...args: A) => void) =>
    (...args: A) => {
      events.push(name);
      action(state, ...args);
    };
  const host: ScriptHost = {
    cues: () => state.cues,
    viewerBytes: async () => (viewer ? OLD_PDF : undefined),
    viewerPageCount: () => oldPages,
    pageSizes: async () => newSizes,
    openScript: async (pdf) => {
      events.push("open");
      opened.push(pdf);
      return true;
    },
    zoomOut: () => events.push("zoomOut"),
    migrate: migrate ?? (async (args, onError) => {
      migrations.push(args);
      onMigrate?.();
      if (answer && "failure" in answer) {
        onError(answer.failure);
        return null;
      }
      return answer === null ? null : JSON.stringify(answer);
    }),
    show: {
      migrateCuePositions: act("migrateCuePositions", cueActions.migrateCuePositions),
      moveCuesAfterPage: act("moveCuesAfterPage", cueActions.moveCuesAfterPage),
      updateCuePosition: act("updateCuePosition", cueActions.updateCuePosition),
      updateCueArrowPosition: act("updateCueArrowPosition", cueActions.updateCueArrowPosition),
      updateCueHighlightPosition: act("updateCueHighlightPosition", cueActions.updateCueHighlightPosition),
    },
    clearAllCueSelections: () => events.push("clearAllCueSelections"),
    recomputeCueWarnings: () => events.push("recomputeCueWarnings"),
  };
  return { show: state, host, opened, migrations, events };
}

