// An OSC extension: in edit mode "Edit OSC" opens its text with the
// destination menu and help, and "Test run OSC" sends it once through the
// core; in the other modes an icon with the text as its tooltip.
import { useState } from "react";

import { appInvoke } from "../../bridge/app_invoke";
import type { Cue } from "../../replica/types";
import { useShow, useShowActions } from "../hooks";
import { usePageServices } from "../page_services";
import { OscIcon } from "../script_view/icons";
import { destinationLabel, type IndexedExtension } from "./extension_model";
import { useCueState } from "./cue_state";
import { ChoiceMenu, TextPopup } from "./floating";
import { ChevronDownIcon, HelpIcon, PlayIcon, RadioIcon } from "./icons";
import { resolveOscDestination } from "../../replica/performance/osc_destination";

type TestState = { state: "default" } | { state: "success" | "error"; message: string };

export const OSC_SENT = "OSC sent successfully";

export function OscControl({ cue, extension, editing }: { cue: Cue; extension: IndexedExtension; editing: boolean }) {
  const actions = useShowActions();
  const services = usePageServices();
  const destinations = useShow((show) => show.settings.networkDestinations);
  const { body, index } = extension;
  const sendString = typeof body.sendString === "string" ? body.sendString : "";
  const destinationId = typeof body.networkDestinationId === "string" ? body.networkDestinationId : null;
  const [test, setTest] = useCueState<TestState>(cue.id, { state: "default" });
  const [open, setOpen] = useCueState(cue.id, false);
  const [menuOpen, setMenuOpen] = useCueState(cue.id, false);
  const [editButton, setEditButton] = useState<HTMLButtonElement | null>(null);
  const [destinationButton, setDestinationButton] = useState<HTMLButtonElement | null>(null);
  const [draft, setDraft] = useCueState(cue.id, sendString);

  if (!editing) {
    return (
      <span className="extension-control extension-osc-display" title={sendString}>
        <OscIcon size={18} />
      </span>
    );
  }

  const store = (text: string, destination: string | null) => {
    actions.setCueExtensionData(cue.id, { osc: { sendString: text, networkDestinationId: destination } }, index);
    services.warnings.schedule();
  };
  const current = destinations.find((destination) => destination.id === destinationId);
  const testRun = async () => {
    if (typeof body.sendString !== "string") return;
    const check = resolveOscDestination(destinations, body);
    if (check.error !== undefined) return setTest({ state: "error", message: check.error });
    const { ipAddress: ip, port } = check.destination;
    const answer = await appInvoke<string>("send_osc_command", { args: { oscString: sendString, ip, port } });
    if (answer === null) setTest({ state: "error", message: "Edit OSC" });
    else if (answer === "success") setTest({ state: "success", message: OSC_SENT });
    else setTest({ state: "error", message: String(answer) });
  };

  const destinationMenu = (
    <>
      <button
        ref={setDestinationButton}
        type="button"
        className="osc-destination-button"
        aria-haspopup="menu"
        aria-expanded={menuOpen}
        onClick={() => setMenuOpen(!menuOpen)}
      >
        <span>{current ? destinationLabel(current) : "Unassigned"}</span>
        <ChevronDownIcon size={12} />
      </button>
      {menuOpen ? (
        <ChoiceMenu
          anchor={destinationButton}
          label="Network destination"
          onClose={() => setMenuOpen(false)}
          choices={[{ id: null, label: "Unassigned" }, ...destinations.map((d) => ({ id: d.id as string | null, label: destinationLabel(d) }))].map((choice) => ({
            key: choice.id ?? "unassigned",
            checked: choice.id === (current?.id ?? null),
            label: (
              <>
                <RadioIcon size={14} checked={choice.id === (current?.id ?? null)} />
                <span className="menu-item-text">{choice.label}</span>
              </>
            ),
            onChoose: () => store(draft, choice.id),
          }))}
        />
      ) : null}
    </>
  );

  return (
    <span className="extension-control extension-osc">
      <button
        ref={setEditButton}
        type="button"
        className="extension-button osc-edit"
        data-test={test.state}
        title={test.state === "default" ? "Edit OSC" : test.message}
        aria-label="Edit OSC"
        aria-expanded={open}
        onClick={() => {
          if (typeof body.sendString !== "string") return;
          setTest({ state: "default" });
          setDraft(sendString);
          setOpen(!open);
        }}
      >
        <OscIcon size={18} />
      </button>
      <button type="button" className="extension-button osc-test" title="Test run OSC" aria-label="Test run OSC" onClick={() => void testRun()}>
        <PlayIcon size={12} />
      </button>
      {open ? (
        <TextPopup
          anchor={editButton}
          label={destinationMenu}
          fieldLabel="OSC message"
          initial={sendString}
          after={
            <button
              type="button"
              className="text-popup-help"
              title="OSC help"
              aria-label="OSC help"
              onClick={() => void appInvoke("open_documentation_window_command", { documentationType: "Osc" })}
            >
              <HelpIcon size={16} />
            </button>
          }
          onText={setDraft}
          onSave={(text) => store(text, current?.id ?? null)}
          onClose={() => {
            setOpen(false);
            setMenuOpen(false);
          }}
        />
      ) : null}
    </span>
  );
}
