// Asks before a deletion: the platform's own question inside the
// application, the page's in-page question elsewhere.
import { useState, type ReactNode } from "react";

import { showMessage } from "../../bridge/message_dialog";
import { isAppShell } from "../../bridge/shell_info";
import { ConfirmDialog } from "../ConfirmDialog";

export interface Question {
  title: string;
  text: string;
  onConfirm(): void;
}

export function useQuestion(): [ask: (question: Question) => void, shown: ReactNode] {
  const [pending, setPending] = useState<Question>();
  const ask = (question: Question) => {
    if (!isAppShell()) return setPending(question);
    void showMessage({ title: question.title, message: question.text, kind: "warning", okLabel: "Delete", cancelLabel: "Cancel" }).then(
      (confirmed) => confirmed && question.onConfirm(),
    );
  };
  const shown = pending && (
    <ConfirmDialog
      title={pending.title}
      text={pending.text}
      confirm="Delete"
      onCancel={() => setPending(undefined)}
      onConfirm={() => {
        setPending(undefined);
        pending.onConfirm();
      }}
    />
  );
  return [ask, shown];
}
