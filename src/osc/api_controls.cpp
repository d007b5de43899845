/*
 * Turns the message of a control address into a behaviour object, an error text, or an empty
 * optional when no control matches. The entry point at the end reduces the address to its bare
 * control name, tries the add-cue addresses, then the table of plain controls, then the controls
 * that take arguments. Those check the argument count first and the values next, and build their
 * object only after that. Nothing is kept between calls.
 */
#include "osc/api_controls.hpp"

#include <array>

#include "osc/api_references.hpp"

namespace osc {
namespace {

using Behaviour = ApiResult<std::optional<Json>>;

util::Unexpected<std::string> error(std::string_view text) { return util::unexpected(std::string(text)); }

Json named(std::string_view behaviour) { return Json{{"behavior", behaviour}}; }
// The filled optional tells the caller that a control matched; an empty one is a success too, but
// means that the address belongs to something else.
Behaviour some(Json behaviour) { return std::optional<Json>(std::move(behaviour)); }

struct PlainControl {
  std::string_view address;
  std::string_view behaviour;
};
// Addresses whose arguments are ignored.
constexpr std::array<PlainControl, 8> kPlainControls{{
    {"go", "go"},
    {"back", "back"},
    {"reset-show", "resetShow"},
    {"undo", "undo"},
    {"redo", "redo"},
    {"save", "save"},
    {"zoom/in", "zoomIn"},
    {"zoom/out", "zoomOut"},
}};

// Takes signed JSON integers alone. A float gives nothing even when it is whole, so 2.0 held as a
// float is no page number, and a value stored as unsigned is turned down as well.
std::optional<std::int64_t> whole_number(const Json& value) {
  if (!value.is_number_integer()) return std::nullopt;
  if (value.is_number_unsigned()) return std::nullopt;
  return value.get<std::int64_t>();
}

Behaviour zoom(const Message& message) {
  constexpr std::string_view kRange = "Zoom level must be between 0.1 (10%) and 10 (1000%)";
  if (message.args.size() != 1) return error(kExpectedOneArgument);
  const Json level = osc_argument_json(message.args[0]);
  if (!level.is_number()) return error(kRange);
  const double value = level.get<double>();
  // Both limits are themselves accepted: 0.1 and 10 pass, while 10.5 gets the range text.
  if (value < 0.1 || value > 10) return error(kRange);
  Json behaviour = named("zoomTo");
  behaviour["zoomLevel"] = value;
  return some(std::move(behaviour));
}

Behaviour go_to_page(const Message& message) {
  if (message.args.size() != 1) return error(kExpectedOneArgument);
  const auto page = whole_number(osc_argument_json(message.args[0]));
  // Pages count from 1, so 0 and negative numbers are refused. The upper end is not checked, as
  // the document's page count is not known here.
  if (!page || *page < 1) return error("Page number must be a positive integer");
  Json behaviour = named("gotoPage");
  behaviour["page"] = *page;
  return some(std::move(behaviour));
}

Behaviour turn_pages(const Message& message, std::string_view control) {
  if (message.args.size() >= 2) return error("Expected between 0 and 1 argument(s)");
  std::int64_t count = 1;
  if (!message.args.empty()) {
    const auto given = whole_number(osc_argument_json(message.args[0]));
    if (!given) return error("Page count must be an integer");
    count = *given;
  }
  // Zero and negative counts are not filtered above; whatever page_navigation_behavior makes of
  // them, its error text is passed on as it is.
  auto behaviour = page_navigation_behavior(control, count);
  if (!behaviour) return util::unexpected(std::move(behaviour.error()));
  return some(std::move(*behaviour));
}

Behaviour go_to_cue(const Message& message) {
  if (message.args.size() != 1) return error(kExpectedOneArgument);
  auto number = osc_go_to_cue_input(message.args[0]);
  if (!number) return util::unexpected(std::move(number.error()));
  Json behaviour = named("goToCue");
  behaviour["cueNumber"] = *number;
  return some(std::move(behaviour));
}

// "scroll/delta" and "scroll/position": one or two numbers, the last is y.
Behaviour scroll(const Message& message, bool to_position) {
  const std::size_t count = message.args.size();
  if (count != 1 && count != 2) {
    return error(to_position ? "scroll/position requires 1 or 2 web view coordinates: <y> or <x> <y>"
                             : "scroll/delta requires 1 or 2 web view coordinate amounts: <dy> or <dx> <dy>");
  }
  std::vector<double> numbers;
  for (const Arg& arg : message.args) {
    const Json value = osc_argument_json(arg);
    if (!value.is_number()) {
      return error(to_position ? "Scroll position must be numbers in web view coordinates"
                               : "Scroll amounts must be numbers in web view coordinates");
    }
    numbers.push_back(value.get<double>());
  }
  Json behaviour = named(to_position ? "scrollTo" : "scrollBy");
  if (to_position) {
    // A lone number is y, so numbers[0] is x only when two were given. The null keeps a left-out x
    // apart from 0: the argument 40 gives x null and y 40, while 0 and 40 give x 0 and y 40.
    behaviour["x"] = count == 2 ? Json(numbers[0]) : Json(nullptr);
    behaviour["y"] = numbers.back();
  } else {
    // An amount needs no such mark, since leaving dx out is the same as moving by 0.0.
    behaviour["dx"] = count == 2 ? numbers[0] : 0.0;
    behaviour["dy"] = numbers.back();
  }
  return some(std::move(behaviour));
}

Behaviour add_cue(const Message& message, bool at_pointer, bool index_form, const ShowReader& read_show) {
  // Checked before the reader runs, so a message with the wrong number of arguments costs no read
  // of the show.
  if (message.args.size() != 1) return error(kExpectedOneArgument);
  auto show = read_show();
  if (!show) return util::unexpected("Could not read show state: " + show.error());
  auto selector = selector_for_argument(message.args[0], index_form);
  if (!selector) return util::unexpected(std::move(selector.error()));
  // The reader hands out a pointer inside its result, hence the double dereference. That show has
  // to stay alive until the category's id is copied into the object below.
  auto category = resolve_cue_category(**show, *selector);
  if (!category) return util::unexpected(std::move(category.error()));
  Json behaviour = named(at_pointer ? "addCueAtPointer" : "addCueInView");
  behaviour["cueCategory"] = (*category)->id.to_string();
  return some(std::move(behaviour));
}

}  // namespace

Behaviour ui_behavior_for_osc_message(const Message& message, const ShowReader& read_show) {
  std::string_view rest = message.address;
  while (rest.starts_with(kOrvellePrefix)) rest.remove_prefix(kOrvellePrefix.size());
  // Remembered before the suffix is cut, because it decides whether the argument is read as a
  // position or as a reference.
  const bool index_form = rest.ends_with("/index");
  if (index_form) rest.remove_suffix(std::string_view("/index").size());
  if (rest == "add-cue/view" || rest == "add-cue/mouse") {
    return add_cue(message, rest == "add-cue/mouse", index_form, read_show);
  }
  // Only the add-cue addresses have an index form. Without this exit "go/index", now cut down to
  // "go", would be taken for the plain control.
  if (index_form) return std::optional<Json>{};
  for (const PlainControl& control : kPlainControls) {
    if (control.address == rest) return some(named(control.behaviour));
  }
  if (rest == "zoom") return zoom(message);
  if (rest == "page") return go_to_page(message);
  if (rest == "page/up" || rest == "page/down") return turn_pages(message, rest);
  if (rest == "go-to-cue") return go_to_cue(message);
  if (rest == "scroll/delta") return scroll(message, false);
  if (rest == "scroll/position") return scroll(message, true);
  return std::optional<Json>{};
}

}  // namespace osc
