/*
 * Resolves a tag to its index and drives the reading of a tagged value, leaving everything
 * type-specific to the caller's TagTarget. The bare string form and the single-key object form
 * both go through find_tag, so they accept the same names.
 */
#include "file_struct/json_io/enumeration.hpp"

namespace file_struct::json_io {

size_t find_tag(Source& source, std::string_view tag, std::span<const std::string_view> tags) {
  for (size_t index = 0; index < tags.size(); ++index) {
    if (tags[index] == tag) return index;
  }
  source.fail(messages::unknown_variant(tag, tags));
  return tags.size();
}

bool read_tagged(Source& source, const Head& head, std::span<const std::string_view> tags, TagTarget& target) {
  if (head.kind == Found::string) {
    const size_t index = find_tag(source, head.string, tags);
    // find_tag has already reported the unknown tag, so tags.size() only has to become false here.
    if (index == tags.size()) return false;
    if (target.has_content(index)) return source.fail(std::string(messages::kUnitVariant));
    target.set_unit(index);
    return true;
  }
  if (head.kind != Found::object) return source.fail_enum_kind(head);
  std::string_view tag;
  if (!source.enum_object_tag(tag)) return false;
  const size_t index = find_tag(source, tag, tags);
  if (index == tags.size()) return false;
  if (target.has_content(index)) {
    if (!target.read_content(index, source)) return false;
  } else {
    // A tag without content needs null as its value: {"countUp": null} reads like "countUp", while
    // {"countUp": 1} fails with "invalid type: integer `1`, expected unit".
    Head content;
    if (!source.read_head(content)) return false;
    if (content.kind != Found::null) return source.fail(messages::invalid_type(content, "unit"));
    target.set_unit(index);
  }
  return source.enum_object_end();
}

bool fail_no_variant(Source& source, std::string_view name) {
  return source.fail("data did not match any variant of untagged enum " + std::string(name));
}

}  // namespace file_struct::json_io
