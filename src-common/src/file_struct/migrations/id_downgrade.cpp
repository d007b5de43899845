// The way down: UUID texts to synthetic numbers.
#include <map>
#include <utility>

#include "file_struct/migrations/id_migration.hpp"
#include "file_struct/migrations/id_places.hpp"

namespace file_struct::id_migration {
namespace {

struct Numbering {
  IdMaps maps;
  std::map<std::string_view, int64_t> last_number;
  std::map<std::pair<std::string_view, std::string>, int64_t> number_of_uuid;

  int64_t next(std::string_view kind) { return ++last_number[kind]; }

  void remember(std::string_view kind, const std::string& uuid, int64_t number) {
    number_of_uuid[{kind, uuid}] = number;
    if (NumberToUuid* map = maps.map_for(kind)) (*map)[number] = uuid;
  }

  std::optional<int64_t> number_of(std::string_view kind, const std::string& uuid) const {
    const auto found = number_of_uuid.find({kind, uuid});
    if (found == number_of_uuid.end()) return std::nullopt;
    return found->second;
  }

  void number_record(Json& record, std::string_view kind) {
    const auto id = record.find("id");
    if (id == record.end()) return;
    if (kind == kinds::widgets) return number_widget(*id);
    if (!id->is_string()) return;
    const std::string uuid = id->get<std::string>();
    const int64_t number = next(kind);
    *id = number;
    remember(kind, uuid, number);
  }

  // Widgets that share one UUID, in any user's layouts, share one number.
  void number_widget(Json& id) {
    if (id.is_string()) {
      const std::string uuid = id.get<std::string>();
      if (const auto shared = number_of(kinds::widgets, uuid)) {
        id = *shared;
        return;
      }
      const int64_t number = next(kinds::widgets);
      id = number;
      remember(kinds::widgets, uuid, number);
      return;
    }
    id = next(kinds::widgets);
  }

  // A text reference becomes its record's number, or 0 when it names none.
  void rewrite_reference(Json& reference, std::string_view kind) const {
    if (!reference.is_string()) return;
    reference = number_of(kind, reference.get<std::string>()).value_or(0);
  }
};

}  // namespace

bool is_downgradable_widget(const Json& widget) {
  if (!widget.is_object()) return true;
  const auto type = widget.find("widgetType");
  if (type == widget.end()) return true;
  if (type->is_string()) return type->get<std::string>() != "oscLog";
  if (type->is_object() && !type->empty()) return type->begin().key() != "oscLog";
  return true;
}

IdMaps downgrade_uuids_to_numeric_ids(Json& show) {
  for_each_widget_list(show, [](Json& widgets) {
    Json kept = Json::array();
    for (Json& widget : widgets) {
      if (is_downgradable_widget(widget)) kept.push_back(std::move(widget));
    }
    widgets = std::move(kept);
  });
  Numbering numbering;
  rewrite_ids(show, {
                        .record = [&](Json& record, std::string_view kind) { numbering.number_record(record, kind); },
                        .reference = [&](Json& reference,
                                         std::string_view kind) { numbering.rewrite_reference(reference, kind); },
                        .visibility_key =
                            [&](const std::string& key) {
                              return std::to_string(numbering.number_of(kinds::cue_categories, key).value_or(0));
                            },
                        .flat_extensions = false,
                    });
  return std::move(numbering.maps);
}

}  // namespace file_struct::id_migration
