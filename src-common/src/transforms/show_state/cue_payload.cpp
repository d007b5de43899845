/*
 * Checks the cue keys of a payload without changing it. validate_cue_payload walks a table that
 * pairs a key with a check function and stops at the first failure. Points and destinations are
 * read through the Wide records below, which hold doubles, and their ranges are tested afterwards,
 * so a coordinate out of range gets its own message. List values are only tried against the reader
 * of their record type.
 */
#include "transforms/show_state/cue_payload.hpp"

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "file_struct/cue.hpp"
#include "file_struct/json_io/json_io.hpp"
#include "file_struct/uuid.hpp"
#include "transforms/helpers.hpp"

namespace transforms::show_state {
namespace {

namespace json_io = file_struct::json_io;
using helpers::obj_find;

// A page point whose coordinates may lie beyond the 32-bit float range, so
// that such a point is told apart from a malformed one.
struct WidePoint {
  double x = 0;
  double y = 0;
  uint32_t page = 0;
};
// The fields that reading a WidePoint goes by. All three are required, so a point without a page
// does not read at all and is reported as malformed, not as a bad page number.
const json_io::Record<WidePoint>& describe(json_io::Type<WidePoint>) {
  using F = json_io::Field<WidePoint>;
  static constexpr F fields[] = {
      F::required<&WidePoint::x>("x"),
      F::required<&WidePoint::y>("y"),
      F::required<&WidePoint::page>("page"),
  };
  static constexpr json_io::Record<WidePoint> record{"PagePoint", fields};
  return record;
}

struct WidePageDestination {
  WidePoint page_position;
  std::optional<WidePoint> highlight_position;
};
// The highlight may be missing, which leaves the optional empty; check_cue_destination then skips
// its range test.
const json_io::Record<WidePageDestination>& describe(json_io::Type<WidePageDestination>) {
  using F = json_io::Field<WidePageDestination>;
  static constexpr F fields[] = {
      F::required<&WidePageDestination::page_position>("pagePosition"),
      F::optional<&WidePageDestination::highlight_position>("highlightPosition"),
  };
  static constexpr json_io::Record<WidePageDestination> record{"PagePosition", fields};
  return record;
}

// The two destination forms, the page form tried first.
using WideDestination = std::variant<WidePageDestination, file_struct::CueIdDestination>;
const json_io::Untagged<WideDestination>& describe(json_io::Type<WideDestination>) {
  using Objects = json_io::VariantOfObjects<WideDestination>;
  static constexpr json_io::Untagged<WideDestination> untagged{"CueDestination", Objects::all_attempts,
                                                               &Objects::write};
  return untagged;
}

// Beyond the 32-bit float range counts as infinite, as a stored cue holds
// 32-bit coordinates.
bool finite_as_f32(double value) { return std::isfinite(static_cast<float>(value)); }

// `label` puts the point's path into the message, as in "cueDestination.pagePosition.page must be
// a positive integer". Coordinates are tested first, so a point that fails both tests is reported
// for its coordinates.
Status check_point(const WidePoint& point, const std::string& label) {
  // 1e39 is finite as a double but above the largest float, about 3.4e38, so it is refused here.
  if (!finite_as_f32(point.x) || !finite_as_f32(point.y)) return fail(label + " coordinates must be finite numbers");
  // Zero fits the unsigned type and passes the reader, so it has to be refused separately.
  if (point.page == 0) return fail(label + ".page must be a positive integer");
  return done();
}

Status check_cue_position(const Json& value) {
  constexpr std::string_view malformed = "cuePosition must be an object with numeric x and y and a positive integer page";
  // Null is refused here, unlike in "cueDestination": a position can be replaced but not cleared.
  if (!value.is_object()) return fail(std::string(malformed));
  auto point = json_io::read_value<WidePoint>(value);
  if (!point) return fail(std::string(malformed));
  return check_point(*point, "cuePosition");
}

Status check_cue_destination(const Json& value) {
  // Null stands for no destination, the same value delete_cues stores when the target cue goes
  // away.
  if (value.is_null()) return done();
  auto destination = json_io::read_value<WideDestination>(value);
  if (!destination) {
    return fail("cueDestination must be null, an object with pagePosition/highlightPosition, or an object with cueId");
  }
  if (const auto* page_form = std::get_if<WidePageDestination>(&*destination)) {
    if (auto checked = check_point(page_form->page_position, "cueDestination.pagePosition"); !checked) return checked;
    if (page_form->highlight_position) return check_point(*page_form->highlight_position, "cueDestination.highlightPosition");
    return done();
  }
  // The cueId form was read, so the page form tried before it did not fit. A "pagePosition" beside
  // the "cueId" must not be dropped silently, so the value is refused.
  if (value.contains("pagePosition")) return fail("cueDestination.pagePosition is malformed");
  return done();
}

// The value read is thrown away: this is a test of form, and the payload's own JSON is what gets
// stored. The reader's message is appended to say which part failed.
template <class T>
Status check_list(const Json& value, std::string_view key) {
  auto read = json_io::read_value<T>(value);
  if (read) return done();
  return fail(std::string(key) + " is malformed: " + read.error().message);
}

bool is_uuid_text(const Json& value) {
  // The type test has to come first, as get_ref to a string throws on any other JSON type.
  return value.is_string() && file_struct::Uuid::parse(value.get_ref<const std::string&>()).has_value();
}

// A plain function pointer is enough for lambdas without captures and lets the whole table be
// constexpr.
struct KeyCheck {
  std::string_view key;
  Status (*check)(const Json& value);
};

Status require(bool accepted, std::string_view message) { return accepted ? done() : fail(std::string(message)); }

// The order of the rows decides which message is given when several keys are wrong: a numeric
// cueNumber is reported before a malformed cuePosition.
constexpr KeyCheck kChecks[] = {
    {"cueNumber", [](const Json& v) { return require(v.is_string(), "cueNumber must be a string"); }},
    {"cueDescription", [](const Json& v) { return require(v.is_string(), "cueDescription must be a string"); }},
    {"cueNotes",
     [](const Json& v) { return require(v.is_string() || v.is_null(), "cueNotes must be a string or null"); }},
    {"cueCategory", [](const Json& v) { return require(is_uuid_text(v), "cueCategory must be a string"); }},
    {"cuePosition", &check_cue_position},
    {"cueDestination", &check_cue_destination},
    {"cueExtensions",
     [](const Json& v) { return check_list<std::vector<file_struct::CueExtensionData>>(v, "cueExtensions"); }},
    {"ignoredWarningTypes",
     [](const Json& v) { return check_list<std::vector<file_struct::WarningType>>(v, "ignoredWarningTypes"); }},
    {"cueDestinationShape",
     [](const Json& v) {
       // A value that is not a string compares unequal to both texts, so no type test is needed.
       return require(v == "none" || v == "circle", "cueDestinationShape must be \"none\" or \"circle\"");
     }},
    {"cueDestinationStrikethrough",
     [](const Json& v) { return require(v.is_boolean(), "cueDestinationStrikethrough must be a boolean"); }},
};

}  // namespace

Status validate_cue_payload(const Json& payload) {
  for (const KeyCheck& check : kChecks) {
    // A missing key passes, so a transform that needs one must ask for it itself, as add_cue does
    // with require_fields. A key holding null still gets its check, which cueNotes accepts and
    // cueNumber does not.
    const Json* value = obj_find(payload, check.key);
    if (!value) continue;
    if (auto checked = check.check(*value); !checked) return checked;
  }
  return done();
}

}  // namespace transforms::show_state
