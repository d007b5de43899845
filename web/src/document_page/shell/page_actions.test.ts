import { beforeEach, describe, expect, it, vi } from "vitest";

const invoked = vi.hoisted(() => [] as { command: string; args: unknown }[]);
vi.mock("../../bridge/app_invoke", () => ({
  appInvoke: async (command: string, args: unknown) => void invoked.push({ command, args }),
}));
// Saving takes the script's bytes from the viewer, which needs a browser; the
// unchanged script is sent as no bytes.
const viewer = vi.hoisted(() => ({ getPDFDataToSave: async () => null, zoomIn: () => undefined, zoomOut: () => undefined }));
vi.mock("../viewer/viewer_adapter", () => viewer);
// The script's navigation, which saving does not use, needs the viewer too.
vi.mock("../script_view/go_to_cue", () => ({ scrollScriptToCue: () => undefined }));
vi.mock("../script_view/navigation", () => ({}));

import type { ShowActions } from "../../replica/actions/show_actions";
import type { DocumentReplica } from "../../replica/replica";
import type { SessionActions } from "../../replica/session_actions";
import { PageMessages } from "../window_state/messages";
import type { PageServices } from "../page_services";
import { SHOW_NOT_LOADED, createPageActions } from "./page_actions";

beforeEach(() => void invoked.splice(0));

describe("saving from the page", () => {
  it("refuses to save a show that has not loaded, and says so", async () => {
    const messages = new PageMessages();
    const shown = vi.spyOn(messages, "error");
    const replica = { writesEnabled: false, readShow: () => ({ cues: [] }) } as unknown as DocumentReplica;
    const services = { messages, view: { current: undefined } } as unknown as PageServices;
    const actions = createPageActions({ replica, services, show: {} as ShowActions, session: {} as SessionActions });
    for (const command of ["save_showfile_command", "save_as_showfile_command"] as const) await actions.save(command);
    expect(invoked).toEqual([]);
    expect(shown.mock.calls).toEqual([[SHOW_NOT_LOADED], [SHOW_NOT_LOADED]]);
  });
});
