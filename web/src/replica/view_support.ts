// What the script, table and performance views use of the replica besides
// plain reads: the show as a record for saving and categories that must exist
// to be drawn (their hooks are in document_page/view_hooks.ts).
import { invoke } from "../bridge/invoke";
import { missingCategoryMessage, placeholderCategory, showRecordOf } from "./actions/show_record";
import type { ShowActions } from "./actions/show_actions";
import { deepClone } from "./json";
import type { DocumentReplica } from "./replica";
import type { CategoryWithVisibility } from "./selectors";
import type { ShowRecord } from "./shared_library";

// The show as "save_showfile_command" and "save_as_showfile_command" carry it.
export function showFileJson(replica: DocumentReplica): ShowRecord {
  const copy = deepClone(replica.readShow());
  return showRecordOf(copy, { normalize: (draft) => void replica.normalizeShowDraft(draft) });
}

// Repairs the references once per missing category id on this page and tells
// the core; views draw a placeholder meanwhile.
export class MissingCategoryReporter {
  private readonly reported = new Set<string>();

  constructor(
    private readonly repair: () => void,
    private readonly report: (message: string) => void,
  ) {}

  categoryForDrawing(categories: readonly CategoryWithVisibility[], id: string): CategoryWithVisibility {
    const found = categories.find((category) => category.id === id);
    if (found) return found;
    if (!this.reported.has(id)) {
      this.reported.add(id);
      // Not while a view renders: the repair is a write.
      queueMicrotask(() => {
        this.repair();
        this.report(missingCategoryMessage(id));
      });
    }
    return placeholderCategory(id);
  }
}

const reporters = new WeakMap<DocumentReplica, MissingCategoryReporter>();

// One reporter per replica, so that each missing id is reported once per page.
export function missingCategoryReporterFor(replica: DocumentReplica, actions: ShowActions): MissingCategoryReporter {
  let reporter = reporters.get(replica);
  if (!reporter) {
    reporter = new MissingCategoryReporter(
      () => actions.repairReferences(),
      (message) => void invoke("report_error", { message }).catch(() => undefined),
    );
    reporters.set(replica, reporter);
  }
  return reporter;
}
