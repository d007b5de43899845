// Hostile messages to the OSC API's pure steps: whatever the address and
// arguments, each step ends in a value or an error text (valid UTF-8, as it
// goes back to the client), never in a crash. The messages come from the
// decoder, so every argument type reaches the API.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "file_struct/json_io/json_io.hpp"
#include "osc/api_address.hpp"
#include "osc/api_controls.hpp"
#include "osc/api_writes.hpp"
#include "osc/api_references.hpp"
#include "osc/api_values.hpp"
#include "osc/osc_codec.hpp"
#include "util/utf8.hpp"

namespace {

// A new show with one cue, and a session selecting it; also as the JSON
// values of the two documents.
struct Fixture {
  file_struct::ShowFile show;
  crdt_state::SessionDocRoot session;
  osc::Json show_json;
  osc::Json session_json;
  Fixture() {
    file_struct::CueState cue;
    cue.id = file_struct::CueId::from_literal("00000000-0000-4000-8000-000000000c01");
    cue.cue_number = "1";
    cue.cue_category = file_struct::fixed_ids::lighting;
    show.cues.push_back(cue);
    session.selected_cues_edit_by_username["__default__"] = {{"00000000-0000-4000-8000-000000000c01"}};
    show_json = file_struct::json_io::write_value(show);
    show_json["root"] = osc::Json::object();
    session_json = crdt_state::to_json(session);
  }
};

template <class T>
void check(const osc::ApiResult<T>& result) {
  if (!result && !util::is_valid_utf8(result.error())) std::abort();
}

void exercise(const osc::Message& message, const Fixture& f) {
  (void)osc::message_requests_response(message.address);
  (void)osc::osc_reply_address(message.address);
  if (!util::is_valid_utf8(osc::describe_osc_arguments(message.args))) std::abort();
  check(osc::osc_payload(message));
  check(osc::osc_visibility_argument(message));
  for (const osc::Arg& arg : message.args) {
    check(osc::osc_go_to_cue_input(arg));
    check(osc::selector_for_argument(arg, true));
    auto selector = osc::selector_for_argument(arg, false);
    check(selector);
    if (selector) check(osc::resolve_set_target_id(f.show, osc::OscResource::Cue, *selector));
    (void)osc::compact_json(osc::osc_argument_json(arg));
  }
  for (auto kind : {osc::OscItemSelector::Kind::Id, osc::OscItemSelector::Kind::Name,
                    osc::OscItemSelector::Kind::Index}) {
    check(osc::selected_cues_set_cue_ids(message, f.show, kind));
  }
  // Every write plan runs on copies of the documents' values.
  auto run = [&](const osc::ApiResult<osc::OscApiWrite>& plan) {
    check(plan);
    if (!plan) return;
    osc::Json show = f.show_json, session = f.session_json;
    check(osc::apply_write_plan(*plan, show, session));
    (void)osc::compact_json(show);
    (void)osc::compact_json(session);
  };
  const osc::ApiRequestContext context{f.show, "__default__", true, 1700000000000};
  if (auto plan = osc::plan_timer_command(message, context)) run(*plan);
  if (auto plan = osc::plan_view_or_mode(message, f.show_json, "__default__")) run(*plan);
  auto behaviour = osc::ui_behavior_for_osc_message(message, [&] { return osc::ApiResult<const file_struct::ShowFile*>(&f.show); });
  check(behaviour);
  if (behaviour && *behaviour) (void)osc::compact_json(**behaviour);

  auto request = osc::parse_osc_resource_request(message.address);
  if (!request) return;
  if (request->request != "get" && request->request != "subscribe") run(osc::plan_resource_write(message, *request, context));
  if (request->selector && !util::is_valid_utf8(request->selector->value)) std::abort();
  auto value = osc::resource_value(*request, message.address, osc::ApiReadState{f.show, f.session, "__default__", true});
  check(value);
  if (value) (void)osc::compact_json(*value);
  if (auto payload = osc::osc_payload(message)) {
    check(osc::split_timer_definition_runtime(*payload));
    check(osc::force_object_id(*payload, "00000000-0000-4000-8000-000000000c01"));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const Fixture fixture;
  auto packet = osc::decode_packet(std::span<const std::uint8_t>(data, size));
  if (!packet) return 0;
  for (const osc::Message& message : osc::flatten(std::move(*packet))) exercise(message, fixture);
  return 0;
}
