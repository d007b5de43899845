// The migration's JSON entry on any three texts (the input split at its
// first two zero bytes: old layout, new layout, cues). It must answer a
// report or a failure message, and a report must hold every cue given.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "pdf_migration/migrate_cue_positions.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t first = input.find('\0');
  const size_t second = first == std::string_view::npos ? first : input.find('\0', first + 1);
  if (second == std::string_view::npos) return 0;
  const auto old_model = input.substr(0, first);
  const auto new_model = input.substr(first + 1, second - first - 1);
  const auto cues_text = input.substr(second + 1);
  auto report = pdf_migration::migrate_cue_positions(old_model, new_model, cues_text);
  if (report) {
    auto cues = pdf_migration::read_input_cues(cues_text);
    if (!cues || cues->size() != report->cues.size() || report->successfullyMapped > report->totalCues) std::abort();
    (void)report->to_json();
  }
  return 0;
}
