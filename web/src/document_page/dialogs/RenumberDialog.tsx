// "Renumber …": the selected cues, or every cue of one category, numbered
// from a starting number by an increment, in the page's cue order.
import { useEffect, useRef, useState } from "react";

import { renumberedCueNumbers } from "../../replica/renumber";
import { selectedCues } from "../../replica/session_actions";
import { useSession, useShow, useShowActions } from "../hooks";
import { usePageServices, useWindowState } from "../page_services";
import type { ModalProps } from "../slots";
import { DialogButton, ModalFrame } from "./ModalFrame";

const plural = (count: number) => (count === 1 ? "Cue" : "Cues");

export function RenumberDialog({ close }: ModalProps) {
  const services = usePageServices();
  const showActions = useShowActions();
  const category = useWindowState((state) =>
    state.currentFullscreenModal === "renumberCuesInCategory" ? state.renumberCategory : null,
  );
  const initialStart = useWindowState((state) => state.renumberStartNumber);
  const selected = useSession((session, user) => selectedCues(session, "edit", user));
  const cues = useShow((show) => show.cues);
  const ids = category
    ? cues.filter((cue) => cue.cueCategory === category.id).map((cue) => cue.id)
    : cues.filter((cue) => selected.includes(cue.id)).map((cue) => cue.id);

  const [start, setStart] = useState(initialStart);
  const [increment, setIncrement] = useState("1");
  const [message, setMessage] = useState<string | undefined>(undefined);
  const startField = useRef<HTMLInputElement>(null);
  useEffect(() => {
    startField.current?.focus();
    startField.current?.select();
  }, []);

  const submit = () => {
    const outcome = renumberedCueNumbers(start, increment, ids.length);
    if ("error" in outcome) {
      setMessage(outcome.error);
      return;
    }
    showActions.updateCueNumbers(ids, outcome.numbers);
    services.warnings.schedule();
    setIncrement("1");
    setMessage(undefined);
    close();
  };

  const title = category
    ? `Renumber ${ids.length} ${plural(ids.length)} in '${category.name}'`
    : `Renumber ${ids.length} Selected ${plural(ids.length)}`;
  return (
    <form
      onSubmit={(event) => {
        event.preventDefault();
        submit();
      }}
    >
      <ModalFrame
        title={title}
        footer={
          <>
            <DialogButton onClick={close}>Cancel</DialogButton>
            <DialogButton primary onClick={submit} disabled={ids.length === 0}>
              Renumber
            </DialogButton>
          </>
        }
      >
        <label className="modal-field">
          Starting Number
          <input ref={startField} value={start} onChange={(event) => setStart(event.target.value)} />
        </label>
        <label className="modal-field">
          Increment
          <input value={increment} onChange={(event) => setIncrement(event.target.value)} />
        </label>
        {message ? (
          <p className="modal-error" role="alert">
            {message}
          </p>
        ) : null}
        <input type="submit" hidden />
      </ModalFrame>
    </form>
  );
}
