// Joins the viewer's annotation editor to the page's undo journal: every new
// annotation step is recorded there, and the journal's undo and redo of an
// annotation step run in the editor.
import type { PdfEditTracker } from "../../replica/history/pdf_history";
import type { AnnotationEditor, ScriptViewer } from "./script_viewer";

const hooked = new WeakSet<AnnotationEditor>();

function hookEditor(editor: AnnotationEditor, tracker: PdfEditTracker): void {
  if (hooked.has(editor)) return;
  hooked.add(editor);
  const addCommands = editor.addCommands.bind(editor);
  editor.addCommands = (params) => {
    addCommands(params);
    tracker.recordEdit(String(params.type ?? "annotation"), params.overwriteIfSameType === true);
  };
  const cleanUndoStack = editor.cleanUndoStack.bind(editor);
  editor.cleanUndoStack = (type) => {
    cleanUndoStack(type);
    tracker.cleaned(String(type));
  };
}

// Follows the viewer's editor (it appears once a document is open); answers the way to stop.
export function attachAnnotationHistory(viewer: ScriptViewer, tracker: PdfEditTracker): () => void {
  const attach = (editor: AnnotationEditor | undefined) => {
    if (editor) hookEditor(editor, tracker);
    tracker.attachViewer(
      editor && {
        undo: () => editor.undo(),
        redo: () => editor.redo(),
        canUndo: () => viewer.annotationStates.canUndo,
        canRedo: () => viewer.annotationStates.canRedo,
        // The editor cannot forget its steps; the journal stops counting them.
        dropHistory: () => undefined,
      },
    );
  };
  attach(viewer.annotationEditor);
  const stop = viewer.onEditor(attach);
  return () => {
    stop();
    tracker.attachViewer(undefined);
  };
}
