// The answers a page gives itself when it runs in a plain browser (no core):
// a few settings and empty states, null for everything else.
import { localBus } from "./events/local_bus";
import type { CommandArgs, Transport } from "./transport";

interface StubState {
  username: string | null;
  pdfContentTheme: string;
}

const initialState = (): StubState => ({ username: null, pdfContentTheme: "light" });
let state = initialState();

export function resetWebStub(): void {
  state = initialState();
}

type Answer = (args: Record<string, unknown>) => unknown;

const fixed = (value: unknown): Answer => () => value;
const emptyList: Answer = () => [];

const answers: Record<string, Answer> = {
  get_theme_value: fixed("system"),
  get_pdf_content_theme_value: () => state.pdfContentTheme,
  set_pdf_content_theme_value: (args) => {
    if (typeof args.pdfContentTheme === "string") {
      state.pdfContentTheme = args.pdfContentTheme;
      void localBus.emit("PdfContentThemeChange", state.pdfContentTheme);
    }
    return state.pdfContentTheme;
  },
  get_username_command: () => state.username,
  get_effective_username_command: () => state.username,
  set_username_command: (args) => {
    const trimmed = typeof args.username === "string" ? args.username.trim() : "";
    state.username = trimmed === "" ? null : trimmed;
    return state.username;
  },
  get_autoupdate: fixed(false),
  get_osc_server_enabled: fixed(false),
  get_collaboration_client_count_command: fixed(0),
  get_active_collaboration_usernames_command: emptyList,
  get_collaboration_role_command: fixed("none"),
  get_collab_server_socket_address_command: fixed(null),
  get_osc_network_settings: fixed(null),
  get_server_status: fixed(null),
  get_available_hosting_interfaces: emptyList,
  get_osc_message_log_command: emptyList,
  get_osc_send_log_command: emptyList,
  find_mdns_servers_command: emptyList,
};

export const webStubTransport: Transport = {
  async invoke(command: string, args: CommandArgs) {
    const answer = Object.hasOwn(answers, command) ? answers[command] : undefined;
    if (answer) return answer(args instanceof Uint8Array ? {} : args);
    console.debug(`[web stub] appInvoke(${command})`);
    return null;
  },
};
