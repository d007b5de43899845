#pragma once
// The control addresses the document page carries out (GO, back, paging,
// scrolling, zoom, go to cue, adding a cue, save, undo, redo): each becomes
// a small behaviour object {"behavior": name, ...} for the page's
// "osc_ui_behavior" listener, or an error text. Only the add-cue addresses
// read the show (to find the category).
#include <functional>
#include <optional>

#include "file_struct/show_file.hpp"
#include "osc/api_address.hpp"

namespace osc {

// The show as the caller holds it, read when a control address needs it.
using ShowReader = std::function<ApiResult<const file_struct::ShowFile*>()>;

// Nothing when the address is no control address.
ApiResult<std::optional<Json>> ui_behavior_for_osc_message(const Message& message, const ShowReader& read_show);

}  // namespace osc
