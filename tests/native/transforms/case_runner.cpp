/*
 * Turns a case table into ready inputs and runs them through the transform dispatchers. read_cases
 * resolves each state by name through Documents, which builds a definition on top of its base, and
 * then applies the case's own edits to its copy. answer runs one input under a fresh id source, so
 * its ids don't depend on the cases run before it. all_answers and all_inputs take the table as
 * text and give text back.
 */
#include "case_runner.hpp"

#include <map>

#include "binding_result.hpp"
#include "file_struct/json_io/json_io.hpp"
#include "file_struct/show_file.hpp"
#include "transforms/new_ids.hpp"
#include "transforms/transforms.hpp"

namespace transform_cases {
namespace {

// The show document of a new show, as its replicated document presents it:
// the default user under "root".
Json new_show_document() {
  Json show = file_struct::json_io::write_value(file_struct::ShowFile{});
  show.erase("defaultUsername");
  show["root"] = Json{{"defaultUsername", nullptr}};
  return show;
}

// Edits run before removals, so a removal can drop something an edit added. An edit creates
// missing parents along its pointer, while a removal throws if the parent is missing, and its
// parent must be an object because it erases by key.
void apply_edits(Json& document, const Json& holder) {
  if (const auto edit = holder.find("edit"); edit != holder.end()) {
    for (const auto& [pointer, value] : edit->items()) document[Json::json_pointer(pointer)] = value;
  }
  if (const auto remove = holder.find("remove"); remove != holder.end()) {
    for (const Json& pointer : *remove) {
      const Json::json_pointer path(pointer.get<std::string>());
      document.at(path.parent_pointer()).erase(path.back());
    }
  }
}

class Documents {
 public:
  explicit Documents(const Json& definitions) : definitions_(definitions) {}

  // Returns a copy, so a case's edits don't reach built_. "newShow" is matched first, so a
  // definition of that name would be ignored.
  Json get(const std::string& name) {
    if (name == "newShow") return new_show_document();
    if (auto built = built_.find(name); built != built_.end()) return built->second;
    const Json& definition = definitions_.at(name);
    const Json& base = definition.at("base");
    Json document = base.is_string() ? get(base.get<std::string>()) : Json::object();
    apply_edits(document, definition);
    return built_[name] = document;
  }

 private:
  // A reference, so the table must outlive this object.
  const Json& definitions_;
  std::map<std::string, Json> built_;
};

// The span points into args, which must outlive it. A value that isn't an array gives an empty
// span over the static list.
std::span<const Json> args_of(const Json& args) {
  static const Json none = Json::array();
  const Json& list = args.is_array() ? args : none;
  return {list.get_ref<const Json::array_t&>().data(), list.size()};
}

}  // namespace

util::Expected<std::vector<CaseInput>, std::string> read_cases(const Json& table) {
  try {
    Documents documents(table.at("documents"));
    std::vector<CaseInput> inputs;
    for (const Json& c : table.at("cases")) {
      CaseInput input;
      input.title = c.at("title").get<std::string>();
      input.family = c.at("family").get<std::string>();
      input.transform = c.at("transform").get<std::string>();
      const Json& state = c.at("state");
      input.state = state.is_string() ? documents.get(state.get<std::string>()) : state;
      apply_edits(input.state, c);
      input.args = c.value("args", Json::array());
      input.first_id = c.value("firstId", uint64_t{1});
      inputs.push_back(std::move(input));
    }
    return inputs;
  } catch (const std::exception& error) {
    // One malformed case fails the whole table, with no partial list.
    return util::unexpected(std::string("malformed case table: ") + error.what());
  }
}

Json table_document(const Json& table, const std::string& name) { return Documents(table.at("documents")).get(name); }

std::string answer(const CaseInput& input) {
  transforms::ScopedIdSource ids(transforms::counting_id_source(input.first_id));
  const auto args = args_of(input.args);
  // Stays the answer unless one of the three families below matches.
  transforms::TransformResult result = util::unexpected(std::string("unknown family ") + input.family);
  if (input.family == "show") result = transforms::dispatch_show_transform(input.transform, input.state, args);
  if (input.family == "showUi") result = transforms::dispatch_show_ui_transform(input.transform, input.state, args);
  if (input.family == "session") result = transforms::dispatch_session_transform(input.transform, input.state, args);
  return result ? bindings::ok(std::move(*result)) : bindings::error(result.error());
}

std::string all_answers(std::string_view table_text) {
  auto inputs = read_cases(Json::parse(table_text));
  if (!inputs) return bindings::error(inputs.error());
  Json answers = Json::array();
  // Each element is a string holding JSON text, so a reader parses twice.
  for (const CaseInput& input : *inputs) answers.push_back(answer(input));
  return answers.dump();
}

std::string all_inputs(std::string_view table_text) {
  auto inputs = read_cases(Json::parse(table_text));
  if (!inputs) return bindings::error(inputs.error());
  Json list = Json::array();
  for (const CaseInput& input : *inputs) {
    list.push_back(Json{{"family", input.family},
                        {"transform", input.transform},
                        {"state", input.state.dump()},
                        {"args", input.args.dump()},
                        {"firstId", input.first_id}});
  }
  return list.dump();
}

}  // namespace transform_cases
