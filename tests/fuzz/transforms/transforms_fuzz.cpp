// Any transform name with any arguments, on a fixed show and session
// document (those of the shared case table): no crash, no sanitizer finding,
// every failure one error text that leaves the document as it was, and
// every result writable as JSON.
//
// Input: one byte choosing the family (even: show, odd: session), one byte
// choosing a name of that family (255: the name is the text up to the first
// newline), then the arguments as JSON text (a value that is not an array is
// the only argument; text that is not JSON is one string argument, when it
// is valid UTF-8, as every JSON text is).
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string_view>

#include "case_runner.hpp"
#include "file_struct/json_io/json_io.hpp"
#include "transforms/transforms.hpp"
#include "util/utf8.hpp"

namespace {

using transforms::Json;

struct Fixed {
  Json show;
  Json session;
};

const Fixed& fixed() {
  static const Fixed documents = [] {
    std::ifstream in(std::string(ORVELLE_SOURCE_DIR) + "/tests/cases/transforms.json");
    std::stringstream text;
    text << in.rdbuf();
    const Json table = Json::parse(text.str());
    return Fixed{transform_cases::table_document(table, "show"), transform_cases::table_document(table, "session")};
  }();
  return documents;
}

Json arguments_of(std::string_view text) {
  auto parsed = file_struct::json_io::parse_json_text(text);
  if (!parsed) return util::is_valid_utf8(text) ? Json::array({Json(std::string(text))}) : Json::array();
  if (parsed->is_array()) return std::move(*parsed);
  return Json::array({std::move(*parsed)});
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fixed();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const bool session = data[0] % 2 == 1;
  std::string_view rest(reinterpret_cast<const char*>(data) + 2, size - 2);
  const auto names = session ? transforms::session_transform_names() : [] {
    // The show dispatcher hands the show-interface names on.
    static const std::vector<std::string_view> all = [] {
      std::vector<std::string_view> list(transforms::show_transform_names().begin(),
                                         transforms::show_transform_names().end());
      list.insert(list.end(), transforms::show_ui_transform_names().begin(), transforms::show_ui_transform_names().end());
      return list;
    }();
    return std::span<const std::string_view>(all);
  }();
  std::string name;
  if (data[1] == 255) {
    const size_t end = std::min(rest.find('\n'), rest.size());
    name = std::string(rest.substr(0, end));
    rest.remove_prefix(std::min(end + 1, rest.size()));
  } else {
    name = std::string(names[data[1] % names.size()]);
  }
  const Json args = arguments_of(rest);
  const auto& list = args.get_ref<const Json::array_t&>();
  const transforms::Args view(list.data(), list.size());

  const Json& before = session ? fixed().session : fixed().show;
  Json state = before;
  const auto status = session ? transforms::apply_session_transform(name, state, view)
                              : transforms::apply_show_transform(name, state, view);
  if (!status) {
    // A failure is a text, says nothing of an internal fault, and changes nothing.
    if (status.error().empty() || status.error().starts_with("internal error") || state != before) std::abort();
    return 0;
  }
  // What a transform writes can always be sent on as JSON text.
  (void)state.dump();
  return 0;
}
