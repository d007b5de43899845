// On phones and tablets the help and About windows are views inside the
// page: the two commands that would open them tell these listeners instead.
type DocumentationListener = (documentationType: string | undefined) => void;
type AcknowledgementsListener = () => void;

const documentationListeners = new Set<DocumentationListener>();
const acknowledgementsListeners = new Set<AcknowledgementsListener>();

export function onOpenDocumentationInPage(callback: DocumentationListener): () => void {
  documentationListeners.add(callback);
  return () => documentationListeners.delete(callback);
}

export function onOpenAcknowledgementsInPage(callback: AcknowledgementsListener): () => void {
  acknowledgementsListeners.add(callback);
  return () => acknowledgementsListeners.delete(callback);
}

// Answers the command in the page when it is one of the two; false otherwise.
export function openInPage(command: string, args: Record<string, unknown>): boolean {
  if (command === "open_documentation_window_command") {
    const page = typeof args.documentationType === "string" ? args.documentationType : undefined;
    for (const listener of [...documentationListeners]) listener(page);
    return true;
  }
  if (command === "open_acknowledgements_window_command") {
    for (const listener of [...acknowledgementsListeners]) listener();
    return true;
  }
  return false;
}
