// The page's pop-up messages at the bottom of the page, as text.
import { usePageServices, useStoreSlice } from "../page_services";
import { CloseIcon } from "../script_view/icons";

export function MessagePopups() {
  const { messages } = usePageServices();
  const shown = useStoreSlice(messages.store, (list) => list);
  if (shown.length === 0) return null;
  return (
    <div className="page-messages" aria-live="polite">
      {shown.map((message) => (
        <div key={message.id} className="page-message" data-kind={message.kind} role={message.kind === "error" ? "alert" : "status"}>
          <span className="page-message-text">{message.text}</span>
          <button type="button" className="page-message-close" aria-label="Close message" onClick={() => messages.dismiss(message.id)}>
            <CloseIcon size={14} />
          </button>
        </div>
      ))}
    </div>
  );
}
