#pragma once
// The closed catalogue of events the core sends to pages, and the names of
// the five streams outside it. A variant's wire name is exactly its name.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace events {

// One list: the enumeration and its wire names come from it.
#define ORVELLE_APP_EVENTS(X)                                                                              \
  X(GotoCue) X(Undo) X(Redo) X(ZoomIn) X(ZoomOut) X(SaveShowFile) X(SaveAsShowFile) X(ExportPdf)          \
  X(SelectAll) X(ClearCueSelection) X(ExportTable) X(OpenPreferences) X(OpenFind) X(OpenRenumberCues)     \
  X(OpenRenumberCuesInCategory) X(EditPerformanceLayout) X(ToggleEditPerformanceMode) X(OpenAboutShowFile) \
  X(MergeShowFile) X(AddCue) X(PdfOptimizationProgress) X(PdfMigrationProgress) X(OpenPdfImport)          \
  X(ThemeChange) X(PdfContentThemeChange) X(ServerStatusUpdate) X(Message) X(SaveSuccess) X(OpenedFile)   \
  X(SuccessMessage) X(FailureMessage) X(DeletedFile) X(SaveFailure) X(OpenFailure) X(OpenDocumentation)  \
  X(GetDocumentationWindowType) X(ExternalPdfCommand) X(WindowTitleChange) X(DownloadProgress)           \
  X(DownloadFinish) X(CollabServerSocketChange) X(CollaborationClientCountChange)                        \
  X(CollaborationRoleChange) X(CollaborationPresenceChange) X(RecentFilesChange) X(MobileDocumentClosed) \
  X(LoadFile)

enum class AppEvent : uint8_t {
#define ORVELLE_ENUM_ENTRY(name) name,
  ORVELLE_APP_EVENTS(ORVELLE_ENUM_ENTRY)
#undef ORVELLE_ENUM_ENTRY
};

inline constexpr std::array<std::string_view, 47> kAppEventNames{
#define ORVELLE_NAME_ENTRY(name) #name,
    ORVELLE_APP_EVENTS(ORVELLE_NAME_ENTRY)
#undef ORVELLE_NAME_ENTRY
};

static_assert(static_cast<size_t>(AppEvent::LoadFile) + 1 == kAppEventNames.size());

// The wire name of an event.
constexpr std::string_view as_ref(AppEvent event) { return kAppEventNames[static_cast<size_t>(event)]; }
std::optional<AppEvent> app_event_from_name(std::string_view name);

// The streams outside the catalogue.
inline constexpr std::string_view kOscLogMessage = "osc_log_message";
inline constexpr std::string_view kOscSendLogMessage = "osc_send_log_message";
inline constexpr std::string_view kOscUiBehavior = "osc_ui_behavior";
inline constexpr std::string_view kFoundCollabServer = "found_collab_server";
// "crdt_update_" followed by the document number in decimal.
std::string crdt_update_event(int32_t document_number);

// Letters and digits of any script and "-", "/", ":", "_"; nothing else.
bool is_valid_event_name(std::string_view name);

}  // namespace events
