/*
 * Builds a document from a show while holding only one cue at a time as JSON. The show is
 * converted without its cues, and when the loop meets the cue key it streams them from the
 * restored vector. The caller's show is changed only for the length of the conversion.
 */
#include "crdt_state/init_show_doc.hpp"

#include <utility>

#include "file_struct/json_io/json_io.hpp"

namespace crdt_state {
namespace {

constexpr const char* kCuesKey = "cues";

InitResult populate_cues(crdt::List list, const std::vector<file_struct::CueState>& cues) {
  for (std::size_t index = 0; index < cues.size(); ++index) {
    if (auto step = insert_in_list(list, index, file_struct::json_io::write_value(cues[index])); !step) return step;
  }
  return std::monostate{};
}

}  // namespace

InitResult populate_show(crdt::Document& doc, file_struct::ShowFile& show) {
  std::vector<file_struct::CueState> cues = std::move(show.cues);
  // A moved-from vector has no guaranteed content, so it is emptied explicitly. The cues are
  // written below only because the converted show still carries their key.
  show.cues.clear();
  const Json rest = file_struct::json_io::write_value(show);
  show.cues = std::move(cues);

  crdt::Map root = doc.get_map(kRootMapName);
  for (const auto& [key, member] : rest.items()) {
    InitResult step = key == kCuesKey ? populate_cues(doc.create_list(key), show.cues)
                                      : populate_top_level_member(doc, root, key, member);
    if (!step) return step;
  }
  return std::monostate{};
}

util::Expected<SharedCrdtDoc, InitCrdtDocError> initialize_show_doc(file_struct::ShowFile& show) {
  crdt::Document doc;
  if (auto filled = populate_show(doc, show); !filled) return util::unexpected(std::move(filled.error()));
  doc.commit();
  return std::make_shared<CrdtDocType>(std::move(doc));
}

}  // namespace crdt_state
