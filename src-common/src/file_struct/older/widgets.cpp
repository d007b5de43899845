#include "file_struct/older/widgets.hpp"

namespace file_struct::older::widget_kinds {

WidgetKind kind_of_tag(std::string_view tag) {
  size_t index = 0;
  while (index + 1 < std::size(kWidgetKindTags) && kWidgetKindTags[index] != tag) ++index;
  return static_cast<WidgetKind>(index);
}

// A kind the schema does not list cannot be built by its reader; writing one
// falls back to the first tag rather than reading past the list.
size_t index_in(const WidgetCatalogue& catalogue, WidgetKind kind) {
  const std::string_view tag = kWidgetKindTags[static_cast<size_t>(kind)];
  for (size_t index = 0; index < catalogue.tags.size(); ++index) {
    if (catalogue.tags[index] == tag) return index;
  }
  return 0;
}

bool has_content(const WidgetCatalogue& catalogue, size_t index) {
  return catalogue.stopwatch_names_timer &&
         catalogue.tags[index] == kWidgetKindTags[static_cast<size_t>(WidgetKind::stopwatch)];
}

}  // namespace file_struct::older::widget_kinds
