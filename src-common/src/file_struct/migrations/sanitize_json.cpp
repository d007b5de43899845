#include "file_struct/migrations/sanitize_json.hpp"

#include <nlohmann/json.hpp>

#include "file_struct/json_io/json_io.hpp"
#include "file_struct/migrations/reference_repair.hpp"

namespace file_struct {

std::string sanitize_show_file_references_answer(std::string_view show_json) {
  auto show = json_io::read_text<ShowFile>(show_json);
  if (!show) {
    nlohmann::ordered_json error = nlohmann::ordered_json::object();
    error["error"] = "Failed to parse show file: " + show.error().text();
    return error.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  }
  sanitize_references(*show);
  // The text writer gives each number its shortest form, as the show's
  // records hold it.
  std::string answer = "{\"ok\":";
  json_io::write_text(answer, *show);
  answer += '}';
  return answer;
}

}  // namespace file_struct
