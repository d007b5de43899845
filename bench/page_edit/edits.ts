// The page's replica on a large show in Node, and the edits the benchmark
// times: each one show action of the page, as a user makes it.
import { loadCrdt, type CrdtModuleFactory } from "../../web/src/crdt";
import { createShowActions } from "../../web/src/replica/actions/show_actions";
import { replicaCrdtOf } from "../../web/src/replica/crdt_runtime";
import { DocumentReplica } from "../../web/src/replica/replica";
import { createSessionActions } from "../../web/src/replica/session_actions";
import { fakeSharedLibrary } from "../../web/src/replica/testing/fake_shared_library";
import type { Cue, ShowState } from "../../web/src/replica/types";

export interface EditCase {
  name: string;
  // The i-th edit of this case.
  run: (i: number) => void;
}

export async function editCases(factory: CrdtModuleFactory, wasmBinary: Uint8Array, show: ShowState): Promise<EditCase[]> {
  const runtime = await loadCrdt(factory, { wasmBinary });
  const shared = fakeSharedLibrary();
  const replica = new DocumentReplica({
    crdt: replicaCrdtOf(runtime),
    shared: () => shared,
    invoke: async () => null,
    logger: { warn: () => undefined, error: () => undefined },
  });
  replica.enableWrites();
  replica.writeShow((draft) => Object.assign(draft, structuredClone(show)), "initial-load:show");
  const actions = createShowActions(replica);
  const session = createSessionActions(replica);
  const cues = (): Cue[] => replica.readShow().cues;
  const pick = (i: number) => cues()[(i * 37) % cues().length]!;
  const category = show.cueCategories[0]!.id;
  const added: string[] = [];
  return [
    { name: "cue note", run: (i) => actions.updateCueNote(pick(i).id, `Edited ${i}: fade over ${i % 9} seconds`) },
    {
      // Within its row the order stays; every fourth edit moves the cue to the page's top, which re-sorts.
      name: "cue moved on its page",
      run: (i) => {
        const cue = pick(i);
        actions.updateCuePosition(cue.id, i % 4 === 0 ? 790 : cue.cuePosition.y + 1, 792);
      },
    },
    { name: "zoom level (user setting)", run: (i) => actions.setPdfZoomLevel(1 + (i % 5) / 10) },
    {
      name: "cue added, then deleted",
      run: (i) => {
        if (i % 2 === 1) {
          actions.deleteCue(added.pop()!);
          return;
        }
        const before = new Set(cues().map((cue) => cue.id));
        actions.addNewCues([{ cueCategory: category, cuePosition: { x: 30, y: 400, page: 3 } }]);
        added.push(cues().find((cue) => !before.has(cue.id))!.id);
      },
    },
    // A session write as a call makes it: the whole session through the library's transform.
    { name: "a cue's standby state (session)", run: (i) => session.setCueStandbyState([pick(i).id], i % 2 === 0 ? "complete" : "ready") },
    // The whole show crosses into the library (here its stand-in, as JSON) and back.
    { name: "references repaired (whole show)", run: () => actions.repairReferences() },
  ];
}
