/*
 * Lists the older show fixtures on disk, turns a show that was read into one JSON document and
 * compares its text with a stored golden. A name from the list identifies both files: the .shw
 * input and the .json golden. With ORVELLE_UPDATE_GOLDENS set, the comparison writes the golden
 * instead and reports no difference.
 */
#include "upgraded_fixtures.hpp"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "file_struct/json_io/json_io.hpp"
#include "migration_test_support.hpp"

namespace test_support {
namespace {

std::filesystem::path source_path(const std::string& relative) {
  return std::filesystem::path(ORVELLE_SOURCE_DIR) / relative;
}

}  // namespace

std::vector<std::string> older_fixture_names() {
  std::vector<std::string> names;
  // Directory order is unspecified, hence the sort below. stem() drops only the last extension, so
  // "v0_9_6.minimal.shw" gives "v0_9_6.minimal".
  for (const auto& entry : std::filesystem::directory_iterator(source_path("tests/fixtures/older"))) {
    if (entry.path().extension() == ".shw") names.push_back(entry.path().stem().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

nlohmann::ordered_json upgraded_form(const file_struct::ShwFile& file) {
  // The ordered JSON type keeps insertion order, so the order of these assignments is part of the
  // golden text.
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  out["schemaVersion"] = std::string(file_struct::to_string(file.schema_version));
  out["backendData"] = file_struct::json_io::write_value(file.backend_data);
  // The PDF is represented by its byte count alone; its contents are not compared.
  out["pdfBytes"] = file.pdf_bytes.size();
  out["showFile"] = file_struct::json_io::write_value(file.show_file);
  return out;
}

std::string compare_with_golden(const std::string& name, const nlohmann::ordered_json& actual) {
  const std::filesystem::path path = source_path("tests/fixtures/upgraded/" + name + ".json");
  const std::string text = actual.dump(1) + "\n";
  // Only the presence of the variable counts, so even "0" rewrites the golden.
  if (std::getenv("ORVELLE_UPDATE_GOLDENS")) {
    std::ofstream(path, std::ios::binary) << text;
    return {};
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return "no golden file " + path.string() + " (set ORVELLE_UPDATE_GOLDENS=1 to write it)";
  // The extra parentheses keep this from being parsed as a function declaration.
  const std::string golden((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (golden == text) return {};
  return "differs from " + path.string() + ":\n" + text;
}

}  // namespace test_support
