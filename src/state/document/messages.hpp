#pragma once
// The messages of the document actor, one struct each. The reply type of a
// message is what its handler returns (see instance_actor.hpp).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "crdt_backend/ws_message.hpp"
#include "crdt_state/crdt_doc_kind.hpp"
#include "file_struct/container.hpp"
#include "file_struct/show_file.hpp"
#include "file_struct/view_settings.hpp"
#include "osc/osc_logs.hpp"
#include "osc/osc_packet.hpp"
#include "osc/osc_server.hpp"
#include "osc/server_status.hpp"
#include "runtime/cancellation.hpp"
#include "state/document/recent_files.hpp"
#include "window_labels/window_labels.hpp"

namespace document_state {

using Bytes = std::vector<std::uint8_t>;

// Reading and stopping.
struct GetFilePath {};
struct GetFileToLoadData {};
// The script PDF the document keeps (the viewer reads it in ranges).
struct GetPdfBytes {};
struct Shutdown {};

// Saving.
// Without a PDF the save writes the one the document keeps; a PDF given
// (the page changed it) is written and kept from then on.
struct SaveShwFile {
  file_struct::ShowFile show;
  std::optional<Bytes> pdf;
  std::optional<std::filesystem::path> target;
};
// A show without a file answers a save with this text after opening the save
// dialog: the save goes on there, it has not failed.
inline constexpr std::string_view kSaveLocationRequired = "A save location is required";
inline bool is_save_location_request(std::string_view error) { return error == kSaveLocationRequired; }
struct SaveAsShwFile {
  file_struct::ShowFile show;
  std::optional<Bytes> pdf;
};
struct GetSaveInProgress {};
struct TrySetSaveInProgress {};
struct ClearSaveInProgress {};
struct GetSaveDialogSuggestion {};
struct SetSavedStatus {
  bool saved = false;
};

// Closing and quitting.
struct RequestCloseWindow {
  std::string label;
};
struct ConfirmAppExit {
  bool restart = false;
};

// Window states.
struct GetWidgetsWindowTitle {};
struct GetDocumentWindowState {
  file_struct::DocumentWindowType kind;
};
struct SetDocumentWindowState {
  file_struct::DocumentWindowType kind;
  file_struct::DocumentWindowState state;
};
struct GetDocumentWindowStates {};

// Menus.
struct SetRecentFiles {
  RecentFiles files;
};
struct GetDocumentMenuState {};
// One of the document's windows needs its bar (it was built or gained the
// focus); the recent files are the application's list at this moment.
struct SetWindowMenu {
  std::string window_label;
  RecentFiles recent_files;
  file_struct::DocumentWindowType kind = file_struct::DocumentWindowType::Pdf;
};
struct GetCueCategoryIdByIndex {
  std::uint8_t index = 0;  // 1 to 9
};

// Replicas. The documents stay inside the actor: these read them as values.
// The deep value as compact JSON text (one member per root container).
struct GetCrdtJson {
  crdt_state::CrdtDocKind kind;
};
// The version vector of what the document holds.
struct GetCrdtStateVv {
  crdt_state::CrdtDocKind kind;
};
struct GetCrdtBinarySnapshot {
  crdt_state::CrdtDocKind kind;
};
struct ProcessInternalCrdtUpdate {
  Bytes update;
  std::optional<Bytes> vv;
  window_labels::AllWindowLabels window;
  std::uint64_t generation = 0;
  crdt_state::CrdtDocKind kind;
};
struct SyncWindowCrdtVv {
  Bytes vv;
  window_labels::AllWindowLabels window;
  std::uint64_t generation = 0;
  crdt_state::CrdtDocKind kind;
};
struct ProcessExternalCrdtUpdate {
  std::string peer;
  Bytes update;
  Bytes vv;
  crdt_state::CrdtDocKind kind;
};
struct ProcessExternalCrdtVv {
  std::string peer;
  Bytes vv;
  crdt_state::CrdtDocKind kind;
};
struct LogCrdtSyncMetrics {};

// Collaboration: hosting, joining, presence.
struct GetCollaborationRole {};
struct StartCollaborationServer {
  std::string username;
};
struct SaveAndStartCollaborationServer {
  file_struct::ShowFile show;
  std::optional<Bytes> pdf;
  std::filesystem::path path;
  std::string username;
};
struct StopCollaborationServer {};
struct BecomeCollaborationClient {
  crdt_backend::CollaborationSender sender;
  runtime::DropGuard guard;
};
struct EndCollaborationClient {};
struct GetCollaborationClientCount {};
// The script PDF a joining client receives: the document's own while it
// hosts, else none.
struct GetCollaborationBootstrapPdf {};
// A replica's snapshot with its version vector, for a joining client.
struct GetCollaborationSnapshot {
  crdt_state::CrdtDocKind kind;
};
// The names with per-user settings in the show (taken when a client's
// name is in use).
struct GetShowUsernames {};

struct AddClientHandlerToServerHost {
  std::string client_id;
  std::string username;
  runtime::DropGuard guard;
};
struct RemoveClientHandlerFromServerHost {
  std::string client_id;
};
struct GetActiveCollaborationUsernames {};
struct SetActiveCollaborationUsernames {
  std::vector<std::string> usernames;
};
struct GetEffectiveCollaborationUsername {};
struct GetCollaborationServerSocketAddress {};

// The OSC server: its stored settings and on/off state, what it reports,
// the packets it hands over, and the message logs (actor_osc.cpp).
struct GetBackendData {};
// The replies of GetBackendData and GetOscServerEnabled.
using BackendDataReply = file_struct::BackendData;
using OscServerActiveStateReply = file_struct::OscServerActiveState;
struct RestoreSavedOscServerState {};
// The user agreed to start a restored server that listens beyond this computer.
struct ConfirmRestoredOscServer {};
struct StartOscServerThread {};
struct TerminateOscServer {};
struct GetOscServerEnabled {};
struct GetOscServerActiveStatus {};
// What the running server received, could not read and dropped (zeros without one).
struct GetOscServerCounters {};
struct SetOscServerActiveStatus {
  osc::OscServerActiveStatus status;
  std::uint64_t server = 0;  // which server reports: reports of a replaced one are ignored
};
struct SetBackendDataOscNetworkSettings {
  std::string ip;
  std::uint16_t port = 0;
};
enum class SetBackendDataOscNetworkSettingsResult { Updated, Unchanged, InvalidAddress, PortZero };
// Packets the server received, in arrival order.
struct HandleOscPackets {
  std::vector<osc::InboundPacket> packets;
};
struct GetOscMessageLog {};
struct ClearOscMessageLog {};
struct GetOscSendLog {};
struct ClearOscSendLog {};
// Told once a log's interval between window updates is up.
struct PublishOscLogs {};
// Told: a message a page command sent itself, for the sent log.
struct RecordOscSend {
  osc::Message message;
  osc::Endpoint destination;
  osc::OscMessageStatus status;
};

}  // namespace document_state
