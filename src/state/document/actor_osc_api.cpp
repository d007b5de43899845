// The document's OSC API: reads answered from the core's replicas, writes
// carried out as plans on the show and session documents and passed on like
// a page's change, the service requests, the subscriptions and the control
// addresses that go to the page.
#include <chrono>

#include "crdt/partial_read.hpp"
#include "crdt_state/session_doc.hpp"
#include "crdt_state/write_json_changes.hpp"
#include "file_struct/json_io/json_io.hpp"
#include "file_struct/migrations/reference_repair.hpp"
#include "logging/log.hpp"
#include "menu_bar_and_events/event_bus.hpp"
#include "osc/api_controls.hpp"
#include "osc/api_values.hpp"
#include "osc/osc_codec.hpp"
#include "state/document/instance_actor.hpp"

namespace document_state {
namespace {

const logging::Target log_target("orvelle::state::document::osc_api");

namespace json_io = file_struct::json_io;
using osc::ApiResult;
using osc::Json;
using Outcome = osc::NativeApiOutcome;

// Replies travel in one UDP datagram; this is the largest payload one can carry.
constexpr std::size_t kMaxReplyDatagram = 65507;

// A string of the OSC encoding: its bytes, its NUL, padded to 4.
std::size_t string_field(std::size_t length) { return (length + 4) & ~std::size_t{3}; }

std::optional<std::string> too_large_text(std::size_t size) {
  if (size <= kMaxReplyDatagram) return std::nullopt;
  return "The reply is too large for one OSC datagram (" + std::to_string(size) + " bytes)";
}

// Why `message` cannot go in one datagram; nothing when it can. The size of
// a message of strings (every reply) is counted without encoding it, so a
// cue list far larger than a datagram costs no more than its length.
std::optional<std::string> too_large_for_datagram(const osc::Message& message) {
  std::optional<std::size_t> size = string_field(message.address.size()) + string_field(1 + message.args.size());
  for (const auto& arg : message.args) {
    const auto* text = std::get_if<std::string>(&arg.value);
    // Anything else, and a NUL the encoder refuses, is measured by encoding.
    if (!text || text->find('\0') != std::string::npos) {
      size.reset();
      break;
    }
    *size += string_field(text->size());
  }
  if (!size) {
    auto encoded = osc::encode_message(message);
    if (!encoded) return std::nullopt;
    size = encoded->size();
  }
  return too_large_text(*size);
}

// The same for a reply of one value's JSON text, which holds no NUL: its
// length alone decides, before any copy of it is made.
std::optional<std::string> reply_too_large(std::string_view address, std::string_view json_text) {
  return too_large_text(string_field(address.size()) + string_field(2) + string_field(json_text.size()));
}

// A message of string arguments that takes them over: a braced list would
// copy each (a cue list's text is as long as the show).
template <class... Texts>
osc::Message message_of_texts(std::string address, Texts&&... texts) {
  osc::Message message{std::move(address), {}};
  message.args.reserve(sizeof...(texts));
  (message.args.emplace_back(std::forward<Texts>(texts)), ...);
  return message;
}

Outcome handled() { return Outcome{Outcome::Kind::Handled, {}}; }
Outcome failed(std::string error) { return Outcome{Outcome::Kind::Failed, std::move(error)}; }
Outcome outcome_of(const ApiResult<std::monostate>& result) { return result ? handled() : failed(result.error()); }

std::int64_t now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// The document keeps the show's primitive top-level fields in "root".
Json show_doc_layout(const Json& record) {
  Json doc = Json::object();
  Json root = Json::object();
  for (const auto& [key, value] : record.items()) {
    if (value.is_structured()) {
      doc[key] = value;
    } else {
      root[key] = value;
    }
  }
  doc["root"] = std::move(root);
  return doc;
}

// The show's references repaired after a write; the value is left as it is
// when nothing dangles or the show cannot be read.
void repair_show_references(Json& show) {
  auto read = show_file_from_doc_json(show.dump());
  if (!read) {
    log_target.warn("Could not sanitize show references after OSC write: Could not parse show state: {}", read.error());
    return;
  }
  if (!file_struct::sanitize_references_with_report(*read)) return;
  log_target.warn("Repaired show file references after an OSC write.");
  show = show_doc_layout(file_struct::json_io::write_value(*read));
}

// The top-level members a write changes.
std::vector<std::string> changed_roots(const Json& before, const Json& after) {
  std::vector<std::string> roots;
  for (const auto& [key, value] : after.items()) {
    auto old = before.find(key);
    if (old == before.end() || !crdt_state::same_json_value(*old, value)) roots.push_back(key);
  }
  return roots;
}

}  // namespace

std::string DocumentInstanceActor::osc_username() const { return local_username().value_or("__default__"); }

const util::Expected<ShowFile, std::string>& DocumentInstanceActor::osc_show() {
  const auto& show = show_view_->show();
  if (show) {
    const ShowChanges changes = show_view_->take_changes(ShowChangeReader::Index);
    cue_index_.update(*show, changes.cue_order, changes.rest, changes.cues);
  }
  return show;
}

std::optional<ApiResult<osc::ApiValue>> DocumentInstanceActor::get_native_osc_value(const osc::Message& message) {
  using Value = ApiResult<osc::ApiValue>;
  const auto request = osc::parse_osc_resource_request(message.address);
  if (!request || request->request != "get") return std::nullopt;
  if (!message.args.empty()) return Value(util::unexpected(std::string(osc::kExpectedNoArgument)));
  const auto& show = osc_show();
  if (!show) return Value(util::unexpected("Could not read show state: " + show.error()));
  const auto& session = session_view_->session();
  if (!session) return Value(util::unexpected("Could not read session state: " + session.error()));
  // Only the selected cues depend on who asks and in which mode.
  std::string user;
  bool edit_mode = true;
  if (request->resource == osc::OscResource::SelectedCues) {
    user = osc_username();
    edit_mode = get_show_view_mode_from_show_file(*show, local_username()) == ShowViewMode::editMode;
  }
  return osc::resource_api_value(*request, message.address,
                                 osc::ApiReadState{*show, *session, std::move(user), edit_mode, &cue_index_});
}

// g++ 12 at -O2 reports the coroutine frame's own operator delete as
// mismatched with its allocation here; the frame is allocated by the same
// class's operator new, so the report is false.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
runtime::Task<Outcome> DocumentInstanceActor::handle_native_osc_api(const osc::Message& message,
                                                                    const osc::Endpoint& source) {
  if (auto value = get_native_osc_value(message)) {
    if (!*value) co_return failed(value->error());
    send_api_response(source, message.address, **value);
    co_return handled();
  }
  const auto request = osc::parse_osc_resource_request(message.address);
  if (request && request->request == "subscribe") co_return outcome_of(subscribe_osc(message, source));
  if (message.address == "/orvelle/test") {
    answer_test(message);
    co_return handled();
  }
  if (message.address == "/orvelle/version") co_return outcome_of(answer_version(message, source));
  if (message.address == "/orvelle/unsubscribe") co_return outcome_of(unsubscribe_osc(message, source));

  const bool timer_command = osc::is_timer_command(message.address);
  if (!request && !timer_command) {
    if (!osc::may_be_view_or_mode(message.address)) co_return Outcome{};
    // The current view is read from the users' settings, the only root it needs.
    auto users = json_io::parse_json_text(show_doc_->to_json(std::vector<std::string>{"userSettingsByUsername"}));
    auto plan = osc::plan_view_or_mode(message, users ? *users : Json::object(), osc_username());
    if (!plan) co_return Outcome{};
    if (const auto& show = osc_show(); !show) co_return failed(show.error());
    if (!*plan) co_return failed(plan->error());
    co_return outcome_of(co_await carry_out_osc_write(**plan));
  }
  const auto& show = osc_show();
  if (!show) co_return failed(request ? "Could not read show state: " + show.error() : show.error());
  const bool edit_mode = get_show_view_mode_from_show_file(*show, local_username()) == ShowViewMode::editMode;
  const osc::ApiRequestContext context{*show, osc_username(), edit_mode, now_ms(), &cue_index_};
  auto plan = request ? osc::plan_resource_write(message, *request, context) : *osc::plan_timer_command(message, context);
  if (!plan) co_return failed(plan.error());
  co_return outcome_of(co_await carry_out_osc_write(*plan));
}

#pragma GCC diagnostic pop

runtime::Task<ApiResult<std::monostate>> DocumentInstanceActor::carry_out_osc_write(const osc::OscApiWrite& plan) {
  using osc::ShowScope;
  ShowScope scope = osc::show_scope_of(plan);
  // A part of the show is repaired alone only when the rest is known to
  // need no repair: nothing but such writes changed it since it was whole.
  const bool clean = show_clean_at_ && *show_clean_at_ == show_view_->revision();
  if (plan.repair_references && !clean && (scope == ShowScope::Rest || scope == ShowScope::OneCue)) {
    scope = ShowScope::Whole;
  }
  if (scope == ShowScope::OneCue) {
    auto written = co_await write_one_cue(plan);
    if (written) co_return std::move(*written);
    scope = ShowScope::Whole;
  }
  auto written = co_await write_plan(plan, scope);
  if (!written) written = co_await write_plan(plan, ShowScope::Whole);
  co_return std::move(*written);
}

// The plan on the part of the show its scope names. Nothing when the part it
// wrote needs a repair that only the whole show can have (nothing was
// written then).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
runtime::Task<std::optional<ApiResult<std::monostate>>> DocumentInstanceActor::write_plan(const osc::OscApiWrite& plan,
                                                                                         osc::ShowScope scope) {
  using osc::ShowScope;
  using Written = std::optional<ApiResult<std::monostate>>;
  auto failed_with = [](std::string error) { return Written{util::unexpected(std::move(error))}; };
  // The whole plan runs on the values first: a failing step leaves both
  // documents untouched.
  Json show = Json::object();
  if (scope == ShowScope::Whole) show = show_doc_->to_json_value();
  if (scope == ShowScope::Rest) {
    auto rest = json_io::parse_json_text(show_doc_->to_json(show_roots_besides_cues()));
    if (!rest) co_return Written{};
    show = std::move(*rest);
  }
  const Json show_before = show;
  Json session = session_doc_->to_json_value();
  auto effect = osc::apply_write_plan(plan, show, session);
  if (!effect) co_return failed_with(std::move(effect.error()));
  if (effect->show_written) {
    if (plan.repair_references) {
      if (scope != ShowScope::Whole && !rest_needs_no_repair(show)) co_return Written{};
      if (scope == ShowScope::Whole) repair_show_references(show);
    }
    const std::vector<std::string> touched = changed_roots(show_before, show);
    auto before = show_without_cues();
    if (auto written = show_doc_->write_json_changes(show_before, show); !written) {
      co_return failed_with(written.error());
    }
    co_await follow_show_change(before, touched);
    if (effect->show_edited) co_await set_saved_status(false);
  }
  if (effect->session_written) {
    if (auto written = session_doc_->write_json_changes(session); !written) co_return failed_with(written.error());
  }
  co_return Written{co_await finish_osc_write(*effect, plan.repair_references)};
}
#pragma GCC diagnostic pop

// Passes the written changes on, tells the subscribers, and notes whether
// the show is now known to need no repair.
runtime::Task<ApiResult<std::monostate>> DocumentInstanceActor::finish_osc_write(const osc::WriteEffect& effect,
                                                                               bool repaired) {
  if (effect.show_written) {
    if (auto sent = co_await broadcast_local_change(crdt_state::CrdtDocKind::Show); !sent) co_return sent;
  }
  if (effect.session_written) {
    if (auto sent = co_await broadcast_local_change(crdt_state::CrdtDocKind::Session); !sent) co_return sent;
  }
  notify_osc_subscriptions();
  if (effect.show_written) {
    if (repaired) {
      show_clean_at_ = show_view_->revision();
    } else {
      show_clean_at_.reset();
    }
  }
  co_return std::monostate{};
}

// The roots besides the cues as a write left them need no repair: nor then
// does the show, whose cues needed none before and refer to the same
// records (these writes only add and change them).
bool DocumentInstanceActor::rest_needs_no_repair(const Json& rest) const {
  auto read = show_without_cues_from_doc_json(rest.dump());
  if (!read) return false;
  ShowFile repaired = *read;
  return !file_struct::sanitize_references_with_report(repaired);
}

// The one cue a "set" writes, when it stays in place and the show is known
// to need no repair: its document element alone is read, changed by the
// transform and written. Nothing when the write must take the whole show's
// road instead (nothing is written then).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
runtime::Task<std::optional<ApiResult<std::monostate>>> DocumentInstanceActor::write_one_cue(
    const osc::OscApiWrite& plan) {
  using Written = std::optional<ApiResult<std::monostate>>;
  const auto& show = osc_show();
  const Json& payload = std::get<osc::TransformSteps>(plan.work).steps.front().args.front();
  std::optional<file_struct::Uuid> id;
  if (auto text = payload.find("id"); text != payload.end() && text->is_string()) {
    if (auto parsed = file_struct::Uuid::parse(text->get<std::string>())) id = *parsed;
  }
  if (!show || !id) co_return Written{};
  const auto found = cue_index_.with_id(*show, *id);
  if (found.size() != 1) co_return Written{};
  const std::size_t at = found.front();

  const std::vector<std::size_t> positions{at};
  auto element = json_io::parse_json_text(
      show_doc_->with_document([&](crdt::Document& d) { return crdt::elements_json_text(d, kCueListRoot, positions); }));
  if (!element || !element->is_array() || element->size() != 1) co_return Written{};
  Json cues = Json{{std::string(kCueListRoot), std::move(*element)}};
  const Json before = cues[std::string(kCueListRoot)][0];
  Json unused_session = Json::object();
  auto effect = osc::apply_write_plan(plan, cues, unused_session);
  if (!effect) co_return Written{util::unexpected(std::move(effect.error()))};
  const Json& after = cues[std::string(kCueListRoot)][0];
  if (!cue_needs_no_repair(*show, after)) co_return Written{};

  const bool changed = !crdt_state::same_json_value(before, after);
  auto written = show_doc_->with_document([&](crdt::Document& d) -> util::Expected<std::monostate, std::string> {
    auto item = d.get_list(kCueListRoot).get(at);
    if (!item || !std::holds_alternative<crdt::Map>(*item)) return util::unexpected(std::string("the cue is not a map"));
    auto step = crdt_state::write_map_changes(std::get<crdt::Map>(*item), before, after);
    if (step) d.commit();
    return step;
  });
  if (!written) co_return Written{util::unexpected(std::move(written.error()))};
  // Only the cue list was written: the rest of the show needs no comparing.
  if (changed) co_await follow_show_edit();
  if (effect->show_edited) co_await set_saved_status(false);
  co_return Written{co_await finish_osc_write(*effect, true)};
}
#pragma GCC diagnostic pop

// The cue as a write left it needs no repair, seen with every record it
// may refer to: the categories, timers and destinations, and the cue its
// destination names.
bool DocumentInstanceActor::cue_needs_no_repair(const ShowFile& show, const Json& cue) {
  auto record = json_io::read_value<file_struct::CueState>(cue);
  if (!record) return false;
  ShowFile alone;
  alone.cue_categories = show.cue_categories;
  alone.settings = show.settings;
  alone.default_username = show.default_username;
  alone.user_settings_by_username.clear();
  if (record->cue_destination) {
    if (const auto* link = std::get_if<file_struct::CueIdDestination>(&*record->cue_destination)) {
      const auto target = cue_index_.with_id(show, link->cue_id.uuid);
      if (!target.empty() && link->cue_id != record->id) alone.cues.push_back(show.cues[target.front()]);
    }
  }
  alone.cues.insert(alone.cues.begin(), std::move(*record));
  ShowFile repaired = alone;
  return !file_struct::sanitize_references_with_report(repaired);
}

runtime::Task<ApiResult<std::monostate>> DocumentInstanceActor::broadcast_local_change(crdt_state::CrdtDocKind kind) {
  auto update = export_incremental_crdt_update(kind);
  if (!update) co_return util::unexpected(std::move(update.error()));
  if (*update) co_await apply_and_broadcast_update(std::move(**update), crdt_state::BackendOrigin{}, kind);
  co_return std::monostate{};
}

void DocumentInstanceActor::answer_test(const osc::Message& message) {
  const std::string text = "Test OSC message received: " + osc::describe_osc_arguments(message.args);
  (void)events::emit_event_to_document(*context_.app.events, document_number_, events::AppEvent::Message, Json(text));
}

ApiResult<std::monostate> DocumentInstanceActor::answer_version(const osc::Message& message,
                                                                const osc::Endpoint& source) {
  if (!message.args.empty()) return util::unexpected(std::string(osc::kExpectedNoArgument));
  const std::string& version = context_.app.context->package.version_text;
  if (auto sent = send_api_message(source, osc::Message{"/orvelle/version", {version}}); !sent) {
    log_target.error("Failed to send OSC version response: {}", sent.error());
  }
  return std::monostate{};
}

util::Expected<std::monostate, std::string> DocumentInstanceActor::send_api_message(const osc::Endpoint& destination,
                                                                                    const osc::Message& message) {
  if (auto too_large = too_large_for_datagram(message)) {
    osc_.logs.record_sent({message, destination, osc::WallClock::now(), osc::OscMessageStatus::failed(*too_large)});
    return util::unexpected(std::move(*too_large));
  }
  auto sent = send_outgoing_osc_message(destination, message);
  if (!sent) return util::unexpected(std::string(osc::text(sent.error())));
  return std::monostate{};
}

void DocumentInstanceActor::send_api_response(const osc::Endpoint& destination, const std::string& address,
                                              const osc::ApiValue& value) {
  std::string reply_address = osc::osc_reply_address(address);
  std::shared_ptr<const std::string> text = value.shared_compact();
  if (auto too_large = reply_too_large(reply_address, *text)) {
    // The client asked for an answer: it learns at once why none came; the
    // reply that could not go is logged after, in the order of the two,
    // with the value's own text instead of a copy.
    osc::Message error{std::string(osc::kErrorAddress), {*too_large}};
    auto sent = osc::send_osc_message_to(destination, error);
    const auto now = osc::WallClock::now();
    osc_.logs.record_sent({osc::Message{std::move(reply_address), {}}, destination, now,
                           osc::OscMessageStatus::failed(*too_large), std::move(text)});
    osc_.logs.record_sent({std::move(error), destination, now,
                           sent ? osc::OscMessageStatus::success()
                                : osc::OscMessageStatus::failed(std::string(osc::text(sent.error())))});
    log_target.error("Failed to send OSC API response: {}", *too_large);
    return;
  }
  auto sent = send_api_message(destination, message_of_texts(std::move(reply_address), std::string(*text)));
  if (sent) return;
  log_target.error("Failed to send OSC API response: {}", sent.error());
  (void)send_api_message(destination, osc::Message{std::string(osc::kErrorAddress), {sent.error()}});
}

bool DocumentInstanceActor::send_api_subscription_response(const osc::Endpoint& destination, const std::string& address,
                                                           const std::string& id, const osc::ApiValue& value) {
  auto sent =
      send_api_message(destination, message_of_texts(osc::osc_reply_address(address), std::string(id), value.compact()));
  if (!sent) log_target.error("Failed to send OSC subscription response: {}", sent.error());
  return sent.has_value();
}

ApiResult<std::monostate> DocumentInstanceActor::subscribe_osc(const osc::Message& message,
                                                               const osc::Endpoint& source) {
  if (message.args.empty() || message.args.size() > 2) {
    return util::unexpected(std::string("Expected 1 or 2 argument(s)"));
  }
  const auto* id = std::get_if<std::string>(&message.args[0].value);
  if (!id) return util::unexpected(std::string("A non-empty subscription ID is required"));
  if (auto valid = osc::validate_subscription_id(osc_.subscriptions, *id); !valid) return valid;
  std::optional<osc::Endpoint> destination;
  if (message.args.size() == 2) {
    const auto& show = osc_show();
    if (!show) return util::unexpected("Could not read show state: " + show.error());
    auto resolved = osc::resolve_subscription_destination(*show, message.args[1]);
    if (!resolved) return util::unexpected(std::move(resolved.error()));
    destination = *resolved;
  }
  auto get_address = osc::subscription_get_address(message.address);
  if (!get_address) return util::unexpected(std::move(get_address.error()));
  auto value = get_native_osc_value(osc::Message{*get_address, {}});
  if (!value) return util::unexpected(std::string("Unknown OSC subscription resource"));
  if (!*value) return util::unexpected(value->error());
  const auto parsed = osc::parse_osc_resource_request(*get_address);
  std::optional<std::string> resource_id;
  if (parsed && parsed->selector) resource_id = osc::osc_subscription_resource_id(parsed->resource, *(*value)->json);
  osc_.subscriptions[*id] = osc::OscSubscription{*id, *get_address, resource_id, **value, source, destination};
  send_api_subscription_response(source, message.address, *id, **value);
  if (destination && *destination != source) send_api_subscription_response(*destination, message.address, *id, **value);
  return std::monostate{};
}

ApiResult<std::monostate> DocumentInstanceActor::unsubscribe_osc(const osc::Message& message,
                                                                 const osc::Endpoint& source) {
  const auto* id = message.args.empty() ? nullptr : std::get_if<std::string>(&message.args[0].value);
  if (!id) return util::unexpected(std::string("Subscription ID is required"));
  auto found = osc_.subscriptions.find(*id);
  // Only the host that subscribed may end a subscription; to anyone else it
  // does not exist.
  if (found == osc_.subscriptions.end() || !osc::same_subscriber(found->second, source)) {
    return util::unexpected(std::string("Subscription ID was not found"));
  }
  const std::string subscription_id = *id;
  osc_.subscriptions.erase(found);
  return send_api_message(source, osc::Message{"/orvelle/reply/unsubscribe", {subscription_id}});
}

void DocumentInstanceActor::end_deleted_osc_subscription(const osc::OscSubscription& subscription) {
  static const osc::ApiValue ended = osc::ApiValue::of(osc::subscription_ended_value());
  (void)send_api_subscription_response(subscription.destination.value_or(subscription.source), subscription.address,
                                       subscription.subscription_id, ended);
  const std::string id = subscription.subscription_id;  // `subscription` may be the table's own entry
  osc_.subscriptions.erase(id);
}

void DocumentInstanceActor::notify_osc_subscriptions() {
  if (osc_.subscriptions.empty()) return;
  const auto& show = osc_show();
  const osc::ChangedSince changes = changes_since_last_notification(show);
  std::vector<std::string> ids;
  ids.reserve(osc_.subscriptions.size());
  for (const auto& entry : osc_.subscriptions) ids.push_back(entry.first);
  for (const std::string& id : ids) {
    auto entry = osc_.subscriptions.find(id);
    if (entry == osc_.subscriptions.end()) continue;
    const osc::OscSubscription& subscription = entry->second;
    const auto parsed = osc::parse_osc_resource_request(subscription.address);
    if (!osc::may_have_changed(subscription, parsed, changes)) continue;
    const std::string lookup = osc::osc_subscription_lookup_address(subscription, parsed);
    auto value = get_native_osc_value(osc::Message{lookup, {}});
    if (!value) continue;
    const bool item = parsed && parsed->selector && osc::is_item_resource(parsed->resource);
    if (!*value) {
      if (item) end_deleted_osc_subscription(subscription);
      continue;
    }
    if (item && osc::osc_subscription_resource_id(parsed->resource, *(*value)->json) != subscription.resource_id) {
      end_deleted_osc_subscription(subscription);
      continue;
    }
    auto changed = osc::changed_subscription_value(subscription.last_value, **value);
    if (!changed) continue;
    const bool sent = send_api_subscription_response(subscription.destination.value_or(subscription.source),
                                                     subscription.address, id, *changed);
    // A value that did not arrive is sent again with the next change.
    if (sent) {
      if (auto again = osc_.subscriptions.find(id); again != osc_.subscriptions.end()) {
        again->second.last_value = std::move(*changed);
      }
    }
  }
}

// What changed since the subscriptions were last told: everything when the
// show cannot be read (their reads then fail as they would).
osc::ChangedSince DocumentInstanceActor::changes_since_last_notification(
    const util::Expected<ShowFile, std::string>& show) {
  const ShowChanges show_changes = show_view_->take_changes(ShowChangeReader::Notifications);
  osc::ChangedSince changes;
  changes.session = session_view_->take_changed();
  changes.everything = !show;
  changes.records = show_changes.rest;
  changes.cue_order = show_changes.cue_order;
  changes.any_cue = show_changes.cue_order || !show_changes.cues.empty();
  if (show) {
    for (const std::size_t at : show_changes.cues) changes.cue_ids.insert(show->cues[at].id.to_string());
  }
  return changes;
}

ApiResult<std::optional<Json>> DocumentInstanceActor::ui_behavior_for_osc_message(const osc::Message& message) {
  return osc::ui_behavior_for_osc_message(message, [this]() -> ApiResult<const ShowFile*> {
    const auto& show = osc_show();
    if (!show) return util::unexpected(show.error());
    return &*show;
  });
}

}  // namespace document_state
