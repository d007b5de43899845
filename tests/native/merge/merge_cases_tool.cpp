// Native half of the shared merge table for the pages' test:
//   merge_cases_tool
// prints, for every case of tests/cases/merge.json, the ten texts handed to
// the merge and the native answer, as one JSON array. The pages' test runs
// the same texts through the WebAssembly export and checks the same
// expectations.
#include <iostream>

#include "merge/show_merge.hpp"
#include "merge_cases.hpp"

int main() {
  merge_cases::Json out = merge_cases::Json::array();
  for (const auto& test_case : merge_cases::load_cases()) {
    const auto& t = test_case.texts;
    auto merged = merge::apply_merge({t.current_show, t.incoming_show, t.category_ids, t.category_options, t.timer_ids,
                                      t.timer_options, t.destination_ids, t.destination_options, t.warning_ignores,
                                      t.display_settings});
    out.push_back({{"name", test_case.name},
                   {"texts", merge_cases::texts_json(t)},
                   {"answer", merged ? merge_cases::Json::parse(*merged) : merge_cases::Json(nullptr)},
                   {"error", merged ? merge_cases::Json(nullptr) : merge_cases::Json(merged.error())}});
  }
  std::cout << out.dump() << "\n";
  return 0;
}
