/*
 * Free functions that read parts of a document by reaching its DocImpl directly, using the JSON
 * writer where text is wanted.
 */
#include "crdt/partial_read.hpp"

#include "doc_impl.hpp"
#include "json_text.hpp"

namespace crdt {

// The span does not own its elements; copy what is needed beyond the change event.
std::span<const TouchedRoot> touched_by_change(const Document& doc) { return doc.impl().reported_touches(); }

void write_json_text(const Document& doc, std::span<const std::string> roots,
                     const std::function<void(std::string_view)>& sink) {
  detail::JsonTextWriter writer(&sink);
  doc.impl().visit_deep(writer, roots);
  // Delivers the last, partly filled piece.
  writer.flush();
}

std::string elements_json_text(const Document& doc, std::string_view name, std::span<const std::size_t> positions) {
  detail::JsonTextWriter writer;
  doc.impl().visit_elements(writer, name, positions);
  return writer.take();
}

std::vector<std::uint32_t> element_slots(const Document& doc, std::string_view name) {
  return doc.impl().element_slots(name);
}

}  // namespace crdt
