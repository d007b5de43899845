#pragma once
// The hand-written older show files and how their upgraded form is kept as
// golden JSON beside them.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "file_struct/container.hpp"

namespace test_support {

// Names without extension, e.g. "v0_9_6.minimal".
std::vector<std::string> older_fixture_names();

// The current-schema JSON of a read file: version, OSC settings, PDF size
// and the show.
nlohmann::ordered_json upgraded_form(const file_struct::ShwFile& file);

// Compares with tests/fixtures/upgraded/<name>.json, or rewrites that file
// when ORVELLE_UPDATE_GOLDENS is set; a message when they differ.
std::string compare_with_golden(const std::string& name, const nlohmann::ordered_json& actual);

}  // namespace test_support
