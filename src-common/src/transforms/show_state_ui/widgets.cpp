// The seven widget transforms, on one user's performance layout or widgets
// window layout.
#include <algorithm>

#include "file_struct/widgets.hpp"
#include "transforms/helpers.hpp"
#include "transforms/show_state_ui/arguments.hpp"
#include "transforms/show_state_ui/containers.hpp"
#include "transforms/show_state_ui/show_state_ui.hpp"

namespace transforms::show_state_ui {
namespace {

using file_struct::WidgetInstance;
using show_state::kWidget;
using show_state::validate_stored;

// A widget id argument: missing or null is a new id; a string its
// canonical UUID text; anything else "id must be a string".
Read<std::string> widget_id(const Json* given, const Json& widgets) {
  if (!given || given->is_null()) return show_state::generate_unique_id(widgets);
  if (!given->is_string()) return fail("id must be a string");
  return show_state::canonical_uuid_string(given->get_ref<const std::string&>(), "id");
}

Status add_widget(Json& state, std::string username, Json widget_type, Json position, Json size,
                  std::string_view layout, const Json* given_id) {
  // The id, the duplicate check and the validation all come before push_back and commit(), so a
  // refused widget never enters the list.
  auto user = UserSettingsEdit::open(state, username);
  if (!user) return fail(std::move(user.error()));
  Json& widgets = widget_instances(user->entry(), layout);
  auto id = widget_id(given_id, widgets);
  if (!id) return fail(std::move(id.error()));
  // Only the list of the chosen layout is searched, so the same id in the user's other layout is
  // not a duplicate.
  if (find_by_id(widgets, *id)) return fail("Widget with id " + *id + " already exists");
  Json widget = Json::object();
  widget["id"] = *id;
  widget["widgetType"] = std::move(widget_type);
  widget["position"] = std::move(position);
  widget["size"] = std::move(size);
  // Type, position and size are taken as raw JSON and first checked here, as one finished widget.
  if (auto valid = validate_stored<WidgetInstance>(widget, kWidget, *id); !valid) return valid;
  // The end of the list is the front, as in bring_widget_to_front, so a new widget starts above
  // the others.
  widgets.push_back(std::move(widget));
  user->commit();
  return done();
}

Status delete_widget(Json& state, std::string username, std::string id, std::string_view layout) {
  auto user = UserSettingsEdit::open(state, username);
  if (!user) return fail(std::move(user.error()));
  // Nothing here depends on whether the id was found; the call goes on to commit and succeeds.
  show_state::delete_by_id(widget_instances(user->entry(), layout), id);
  user->commit();
  return done();
}

Status reset_widgets(Json& state, std::string username) {
  // The defaults are turned into JSON once, and each reset copies them.
  static const Json defaults = file_struct::json_io::write_value(file_struct::PerformanceLayout::default_widgets());
  auto user = UserSettingsEdit::open(state, username);
  if (!user) return fail(std::move(user.error()));
  // Replaces the whole list, added widgets included. The layout is fixed, so the widgets window
  // layout is never reset by this call.
  widget_instances(user->entry(), "performanceLayout") = defaults;
  user->commit();
  return done();
}

// "setWidgetSize", "setWidgetType" and "setWidgetPosition": one key of the
// widget, checked as a whole widget afterwards.
template <std::string_view const& key>
Status set_widget_value(Json& state, std::string username, std::string id, Json value, std::string_view layout) {
  auto user = UserSettingsEdit::open(state, username);
  if (!user) return fail(std::move(user.error()));
  // An id that is not in the layout is no error: the call succeeds with no widget changed.
  if (Json* widget = find_by_id(widget_instances(user->entry(), layout), id)) {
    (*widget)[std::string(key)] = std::move(value);
    // The value is already written into the opened entry when it is checked, so returning here
    // before commit() is what keeps a bad value from being written back.
    if (auto valid = validate_stored<WidgetInstance>(*widget, kWidget, id); !valid) return valid;
  }
  user->commit();
  return done();
}

Status bring_widget_to_front(Json& state, std::string username, std::string id, std::string_view layout) {
  auto user = UserSettingsEdit::open(state, username);
  if (!user) return fail(std::move(user.error()));
  Json& widgets = widget_instances(user->entry(), layout);
  if (const Json* widget = find_by_id(widgets, id)) {
    auto& items = widgets.get_ref<Json::array_t&>();
    // find_by_id must return a pointer into this very array. Its elements lie in one contiguous
    // vector, so the distance from data() is the widget's index.
    const auto at = items.begin() + (widget - items.data());
    // Moves one widget to the end and keeps the order of the rest: with B chosen, A B C D becomes
    // A C D B. For the last widget the rotation changes nothing.
    std::rotate(at, at + 1, items.end());
  }
  user->commit();
  return done();
}

// The keys for set_widget_value, one instantiation each; they need static storage to serve as
// reference template arguments.
constexpr std::string_view kSize = "size";
constexpr std::string_view kWidgetType = "widgetType";
constexpr std::string_view kPosition = "position";

}  // namespace

std::span<const TransformRow> widget_transforms() {
  // Reader order follows the body's parameters, not the call. For "addWidget" the optional id is
  // argument 2 but is read last, because `given_id` is the last parameter.
  static const TransformRow table[] = {
      {"addWidget", with_args(&add_widget, StringArg{0, "username"}, ValueArg{1, "widgetType"}, ValueArg{3, "position"},
                              ValueArg{4, "size"}, LayoutArg{5}, OptionalArg{2})},
      {"deleteWidget", with_args(&delete_widget, StringArg{0, "username"}, UuidArg{1, "widgetId"}, LayoutArg{2})},
      {"resetWidgets", with_args(&reset_widgets, StringArg{0, "username"})},
      {"setWidgetSize", with_args(&set_widget_value<kSize>, StringArg{0, "username"}, UuidArg{1, "widgetId"},
                                  ValueArg{2, "size"}, LayoutArg{3})},
      {"setWidgetType", with_args(&set_widget_value<kWidgetType>, StringArg{0, "username"}, UuidArg{1, "widgetId"},
                                  ValueArg{2, "widgetType"}, LayoutArg{3})},
      {"setWidgetPosition", with_args(&set_widget_value<kPosition>, StringArg{0, "username"}, UuidArg{1, "widgetId"},
                                      ValueArg{2, "position"}, LayoutArg{3})},
      {"bringWidgetToFront",
       with_args(&bring_widget_to_front, StringArg{0, "username"}, UuidArg{1, "widgetId"}, LayoutArg{2})},
  };
  return table;
}

}  // namespace transforms::show_state_ui
