/*
 * Serves a document page by finding the calling window's document actor, sending it a message and
 * turning the reply into JSON, binary data or a failure text. Replica updates are only queued,
 * while reads wait for the actor's answer. An answer can fail on two levels: the actor could not
 * be asked, or it replied with an error of its own. Both saves share a guard held by the actor, so
 * a save that starts during another does nothing. PDF reads take a shared handle from the actor
 * and fetch the bytes outside it.
 */
#include "commands/document_commands.hpp"

#include "commands/document_road.hpp"
#include "crdt_state/session_doc.hpp"
#include "dialogues/message_dialogs.hpp"
#include "file_struct/json_io/json_io.hpp"
#include "file_struct/show_file.hpp"
#include "logging/stage_marks.hpp"
#include "runtime/actor_error.hpp"
#include "state/document/messages.hpp"
#include "state/document/show_data.hpp"

namespace commands {
namespace {

using document_state::DocumentActorRef;

// Any text other than exactly "show" gives Session, so a third name added to `kDocKindNames` would
// be treated as a session until it has a case here.
crdt_state::CrdtDocKind doc_kind_of(const CommandCall& call) {
  return call.args.text("docKind") == "show" ? crdt_state::CrdtDocKind::Show : crdt_state::CrdtDocKind::Session;
}

// The snapshot command puts this prefix on both a failed ask and an error the actor itself replied
// with, so the page cannot tell the two apart by the prefix.
std::string sent_failure(std::string_view cause) { return "Failed to send message to actor: " + std::string(cause); }

// The most one range may ask for: the viewer reads small ranges, and each
// answer is built in memory.
constexpr std::uint64_t kMaxPdfRange = std::uint64_t{16} << 20;

// Why a range cannot be read from a PDF of `size` bytes; nothing when it can.
std::optional<std::string> pdf_range_error(std::uint64_t size, std::uint64_t offset, std::uint64_t length) {
  // Tested first so that an empty PDF gets its own message; otherwise every offset would be
  // reported as lying outside 0 bytes.
  if (size == 0) return "The document has no PDF";
  if (length == 0) return "A PDF range must hold at least one byte";
  // The limit works out as 16 * 1048576 = 16777216 bytes; a range of exactly that length still
  // passes.
  if (length > kMaxPdfRange) return "A PDF range may hold at most " + std::to_string(kMaxPdfRange) + " bytes";
  // Subtracting is sound because `offset < size` is already known here, whereas `offset + length`
  // could wrap around for huge values. With size 100 and offset 90, 10 bytes remain: length 10
  // passes and length 11 is refused.
  if (offset >= size || length > size - offset) {
    return "The range of " + std::to_string(length) + " bytes from " + std::to_string(offset) +
           " lies outside the PDF of " + std::to_string(size) + " bytes";
  }
  return std::nullopt;
}

// The replica commands' own lookup text.
boost::asio::awaitable<util::Expected<DocumentActorRef, std::string>> replica_document(const CommandCall& call) {
  // The error becomes plain text here, so replica commands fail with a bare string under this
  // prefix; the PDF and save commands pass the typed lookup error to `command_failure_from`
  // instead.
  auto actor = co_await document_of_window(call);
  if (!actor) co_return util::unexpected("Failed to get document actor: " + actor.error().text());
  co_return std::move(*actor);
}

util::Expected<window_labels::AllWindowLabels, std::string> calling_label(const CommandCall& call) {
  auto label = window_labels::parse_window_label(call.window_label);
  if (!label) return util::unexpected("Invalid window label: " + label.error().text());
  return *label;
}

// Finds the document, then names the calling window in the message that
// `build` makes, and only queues it: the page learns nothing of the outcome.
template <class Build>
boost::asio::awaitable<CommandResult> queue_replica_message(CommandCall& call, Build build) {
  // `call` refers into the caller's coroutine frame, which stays alive because the caller awaits
  // this one. `build` runs only after both the document and the label are found, so on an earlier
  // failure the arguments have not been taken.
  auto actor = co_await replica_document(call);
  if (!actor) co_return command_failure(std::move(actor.error()));
  auto label = calling_label(call);
  if (!label) co_return command_failure(std::move(label.error()));
  // Named: g++ 12 destroys a temporary of a co_await expression twice.
  auto message = build(std::move(*label));
  // `tell` waits for the hand-over to the actor, not for the work, so the only failure reported
  // from here on is that the message could not be delivered.
  auto told = co_await actor->tell(std::move(message));
  if (!told) co_return command_failure(sent_failure(runtime::text(told.error())));
  co_return Json(nullptr);
}

// Takes the save guard, runs the save, and gives the guard back when the
// save could not even be asked.
template <class Message>
boost::asio::awaitable<CommandResult> guarded_save(CommandCall call, Message message) {
  auto actor = co_await document_of_window(call);
  if (!actor) co_return command_failure_from(actor.error());
  // Asking the actor to test and set the flag in one message leaves no gap between the two in
  // which another save could start.
  auto granted = co_await actor->ask(document_state::TrySetSaveInProgress{});
  if (!granted) co_return command_failure(std::string(runtime::text(granted.error())));
  // Another save holds the guard: this one is dropped, and the page gets the same null as after a
  // save that ran.
  if (!*granted) co_return Json(nullptr);
  std::optional<std::string> failure;
  auto saved = co_await actor->ask(std::move(message));
  if (!saved) failure = std::string(runtime::text(saved.error()));
  // The reply to `SaveShwFile` carries an error of its own, which is looked at here; for
  // `SaveAsShwFile` only a failed ask counts. A reply that merely requests a save location is no
  // failure either, so it leads to the null answer below.
  if constexpr (std::is_same_v<Message, document_state::SaveShwFile>) {
    if (saved && !*saved && !document_state::is_save_location_request(saved->error())) failure = saved->error();
  }
  // The guard is not given back on this way out; in this function only a failure clears it.
  if (!failure) co_return Json(nullptr);
  (void)co_await actor->ask(document_state::ClearSaveInProgress{});
  // The window was shown the failure already; the answer says it too, so a
  // caller never takes a failed save for a saved show.
  co_return command_failure(std::move(*failure));
}

// The whole document read as its record and written back as JSON, so the
// answer has the record's shape and defaults; the reader's text otherwise.
util::Expected<Json, std::string> document_as_record(const std::string& text, crdt_state::CrdtDocKind kind) {
  // Each kind has its own reader and writer, so `kind` must be the one the text was fetched with.
  if (kind == crdt_state::CrdtDocKind::Show) {
    auto show = document_state::show_file_from_doc_json(text);
    if (!show) return util::unexpected(std::move(show.error()));
    return file_struct::json_io::write_value(*show);
  }
  auto session = crdt_state::session_from_json_text(text);
  if (!session) return util::unexpected(session.error().text());
  return crdt_state::to_json(*session);
}

}  // namespace

// Read by the dispatcher already.
file_struct::ShowFile show_argument(CommandCall& call) {
  return call.args.take_decoded<file_struct::ShowFile>("showFile").value_or(file_struct::ShowFile{});
}

// The `std::any` must hold exactly a `ShowFile`, because `show_argument` asks for that type when
// it takes the value out.
util::Expected<std::any, std::string> read_show_file(Json&& value) {
  auto show = file_struct::json_io::read_value<file_struct::ShowFile>(std::move(value));
  if (!show) return util::unexpected(show.error().text());
  return std::any(std::move(*show));
}

// An empty string means the value is accepted. The record read here is thrown away, so
// `set_document_window_state_command` reads the same JSON again.
std::string check_document_window_state(const Json& value) {
  auto state = file_struct::json_io::read_value<file_struct::DocumentWindowState>(value);
  return state ? std::string() : state.error().text();
}

boost::asio::awaitable<CommandResult> get_crdt_snapshot_command(CommandCall call) {
  auto actor = co_await replica_document(call);
  if (!actor) co_return command_failure(std::move(actor.error()));
  logging::mark_start("snapshot asked for: " + call.args.text("docKind"));
  // The two checks that follow cover different failures: the first that the actor gave no reply,
  // the second that it replied with an error. Only after both may the result be dereferenced twice
  // to reach the bytes.
  auto snapshot = co_await actor->ask(document_state::GetCrdtBinarySnapshot{doc_kind_of(call)});
  if (!snapshot) co_return command_failure(sent_failure(runtime::text(snapshot.error())));
  if (!*snapshot) co_return command_failure(sent_failure(snapshot->error()));
  logging::mark_start("snapshot answered: " + call.args.text("docKind"));
  co_return Json::binary(std::move(**snapshot));
}

boost::asio::awaitable<CommandResult> process_internal_crdt_event_command(CommandCall call) {
  // The lambda captures `call` by reference; that holds because this coroutine keeps `call` in its
  // frame until the awaited one has finished.
  co_return co_await queue_replica_message(call, [&call](window_labels::AllWindowLabels label) {
    // Taken into a local first, so that its size can be logged before the bytes move into the
    // message.
    Bytes update = call.args.take_bytes("update");
    logging::mark_stage("command: update found its document", update.size());
    return document_state::ProcessInternalCrdtUpdate{std::move(update), call.args.take_optional_bytes("vv"),
                                                     std::move(label), call.args.u64("generation"), doc_kind_of(call)};
  });
}

boost::asio::awaitable<CommandResult> sync_crdt_vv_command(CommandCall call) {
  co_return co_await queue_replica_message(call, [&call](window_labels::AllWindowLabels label) {
    return document_state::SyncWindowCrdtVv{call.args.take_bytes("vv"), std::move(label), call.args.u64("generation"),
                                            doc_kind_of(call)};
  });
}

// Takes the number from the window's label and looks the document up by that, so a label that
// names no document fails before any actor is asked.
boost::asio::awaitable<CommandResult> get_crdt_root_state_command(CommandCall call) {
  auto number = document_number_in_label(call);
  if (!number) co_return command_failure(std::move(number.error()));
  auto actor = co_await document_number_road(call, *number);
  if (!actor) co_return command_failure(actor.error().text());
  const auto kind = doc_kind_of(call);
  auto text = co_await actor->ask(document_state::GetCrdtJson{kind});
  if (!text) co_return command_failure(sent_failure(runtime::text(text.error())));
  // The ask worked, but the document has no content of this kind; the page gets a failure rather
  // than an empty record.
  if (!*text) co_return command_failure("No " + call.args.text("docKind") + " document");
  auto record = document_as_record(**text, kind);
  if (!record) {
    std::string text = "Error details: " + record.error();
    // The user sees the reader's text in a dialog and the page gets the same text as its failure.
    // The dialog call is awaited first, since `text` is moved into the answer afterwards.
    co_await dialogues::error_message_report(*call.app, text, call.window_label);
    co_return command_failure(std::move(text));
  }
  co_return std::move(*record);
}

boost::asio::awaitable<CommandResult> get_document_pdf(CommandCall call) {
  logging::mark_start("whole PDF asked for");
  auto actor = co_await document_of_window(call);
  if (!actor) co_return command_failure_from(actor.error());
  auto data = co_await actor->ask(document_state::GetFileToLoadData{});
  if (!data) co_return command_failure(std::string(runtime::text(data.error())));
  // Reads the whole PDF into memory in one piece, with no size limit; `get_document_pdf_range` is
  // the bounded way.
  auto bytes = data->pdf->read_all();
  if (!bytes) co_return command_failure(std::move(bytes.error()));
  Json answer = Json::object();
  answer["pdfData"] = Json::binary(std::move(*bytes));
  answer["fileName"] = std::move(data->file_name);
  // The key is kept in the answer, but its value is null for every document.
  answer["filePath"] = nullptr;
  co_return answer;
}

boost::asio::awaitable<CommandResult> get_document_pdf_info(CommandCall call) {
  logging::mark_start("PDF's size asked for");
  auto actor = co_await document_of_window(call);
  if (!actor) co_return command_failure_from(actor.error());
  auto data = co_await actor->ask(document_state::GetFileToLoadData{});
  if (!data) co_return command_failure(std::string(runtime::text(data.error())));
  Json answer = Json::object();
  // Only the size is asked for, no bytes are read. A size of 0 is answered as it stands, and a
  // later range request is then refused by `pdf_range_error`.
  answer["byteLength"] = data->pdf->size();
  answer["fileName"] = std::move(data->file_name);
  co_return answer;
}

boost::asio::awaitable<CommandResult> get_document_pdf_range(CommandCall call) {
  auto actor = co_await document_of_window(call);
  if (!actor) co_return command_failure_from(actor.error());
  auto pdf = co_await actor->ask(document_state::GetPdfBytes{});
  if (!pdf) co_return command_failure(std::string(runtime::text(pdf.error())));
  const std::uint64_t offset = call.args.u64("offset");
  const std::uint64_t length = call.args.u64("length");
  // Checked before reading, so `read_range` only gets a range that is not empty, lies inside the
  // PDF and is within the limit.
  if (auto error = pdf_range_error((*pdf)->size(), offset, length)) co_return command_failure(std::move(*error));
  // The PDF is shared and never changes: read outside the actor.
  auto range = (*pdf)->read_range(offset, length);
  if (!range) co_return command_failure(std::move(range.error()));
  co_return Json::binary(std::move(*range));
}

boost::asio::awaitable<CommandResult> mark_document_edited_command(CommandCall call) {
  auto actor = co_await document_of_window(call);
  if (!actor) co_return command_failure_from(actor.error());
  // Clears the saved mark with the same message that `corrupted_pdf_message` uses to set it.
  auto marked = co_await actor->ask(document_state::SetSavedStatus{false});
  if (!marked) co_return command_failure(std::string(runtime::text(marked.error())));
  co_return Json(nullptr);
}

boost::asio::awaitable<CommandResult> save_showfile_command(CommandCall call) {
  // The message is built before `call` is moved on, because it takes the show and the PDF bytes
  // out of the arguments.
  document_state::SaveShwFile message{show_argument(call), call.args.take_optional_bytes("pdfData"), std::nullopt};
  co_return co_await guarded_save(std::move(call), std::move(message));
}

boost::asio::awaitable<CommandResult> save_as_showfile_command(CommandCall call) {
  // Built before `call` moves, as in `save_showfile_command`; with this message type
  // `guarded_save` does not look inside the reply.
  document_state::SaveAsShwFile message{show_argument(call), call.args.take_optional_bytes("pdfData")};
  co_return co_await guarded_save(std::move(call), std::move(message));
}

boost::asio::awaitable<CommandResult> set_document_window_state_command(CommandCall call) {
  // Like `get_crdt_root_state_command`, this goes by document number, so the label must name a
  // document.
  auto number = document_number_in_label(call);
  if (!number) co_return command_failure(std::move(number.error()));
  auto actor = co_await document_number_road(call, *number);
  if (!actor) co_return command_failure_from(actor.error());
  auto kind = window_labels::document_window_type_from_string(call.args.text("windowType"));
  auto state = file_struct::json_io::read_value<file_struct::DocumentWindowState>(call.args.json("windowState"));
  if (!kind || !state) co_return command_failure("Invalid window state");  // checked by the dispatcher
  auto set = co_await actor->ask(document_state::SetDocumentWindowState{*kind, *state});
  if (!set) co_return command_failure(std::string(runtime::text(set.error())));
  co_return Json(nullptr);
}

}  // namespace commands
