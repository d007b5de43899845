/*
 * Parses a whole JSON text in three steps, the first head, the rest of the value and the check of
 * what follows it; the first failure ends the chain.
 */
#include "file_struct/json_io/json_io.hpp"

#include "file_struct/json_io/json_builder.hpp"

namespace file_struct::json_io {

ReadResult<nlohmann::ordered_json> parse_json_text(std::string_view text, LiftedString* lifted) {
  TextSource source(text);
  Head head;
  nlohmann::ordered_json out;
  if (!source.read_head(head) || !build_json_rest(source, head, out, lifted) || !source.finish_text()) {
    return util::unexpected(source.take_error());
  }
  return out;
}

}  // namespace file_struct::json_io
