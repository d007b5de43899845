#pragma once
// The values the OSC API reads: one item as its show-file record (a timer
// with its runtime), the compact {"id", "name"} lists, the acting user's
// selected cues and the warnings. Pure: the caller reads the show and the
// session from its replicas for the one request.
#include <string>
#include <string_view>

#include "crdt_state/session_doc.hpp"
#include "file_struct/show_file.hpp"
#include "osc/api_address.hpp"
#include "osc/api_index.hpp"

namespace osc {

struct ApiReadState {
  const file_struct::ShowFile& show;
  const crdt_state::SessionDocRoot& session;
  // The acting user, whose selection "selected-cues" reads.
  std::string user;
  // Edit mode reads the edit selection, every other mode the performance one.
  bool edit_mode = true;
  // Where cues are looked up, when the caller keeps one for the show.
  CueIndex* index = nullptr;
};

// The value of a parsed "get" address; `address` is the message's, for the texts.
ApiResult<Json> resource_value(const OscResourceRequest& request, std::string_view address,
                               const ApiReadState& state);
// The same as the API answers it: the cue list as the index keeps it.
ApiResult<ApiValue> resource_api_value(const OscResourceRequest& request, std::string_view address,
                                       const ApiReadState& state);

// The id an item value carries ("definition"."id" for a timer), when it is a string.
std::optional<std::string> osc_subscription_resource_id(OscResource resource, const Json& value);

// The acting user: the collaboration user, else the settings' user name, else "__default__".
std::string osc_username(const std::optional<std::string>& collaboration_username,
                         const std::optional<std::string>& persistent_username);

}  // namespace osc
