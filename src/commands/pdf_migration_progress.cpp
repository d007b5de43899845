/*
 * Turns step progress into event payloads: a fraction is rounded to a thousandth, dropped if that
 * equals the last one sent, and otherwise passed to the callback with its stage and job id.
 */
#include "commands/pdf_migration_progress.hpp"

#include <algorithm>
#include <cmath>

#include "util/float_text.hpp"

namespace commands {
namespace {

// The float written as its shortest decimal form, as pages read it: 0.0875f
// goes out as 0.0875, not as the double 0.08749999850988388.
double as_written(float value) {
  std::string text;
  util::append_json_number(text, value);
  double out = 0;
  util::parse_json_double(text, out);
  return out;
}

}  // namespace

void MigrationProgress::start() {
  last_thousandth_ = 0;
  send("extracting", 0.0f);
}

void MigrationProgress::report(std::string_view stage, float progress) {
  // 0.35 becomes 350, and anything above 1 counts as 1000. The test below sends negatives and NaN
  // to 0, because casting them to an unsigned integer would be undefined.
  const float thousandths = std::round(std::min(progress, 1.0f) * 1000.0f);
  report_thousandth(stage, thousandths > 0 ? static_cast<uint32_t>(thousandths) : 0, progress);
}

void MigrationProgress::report_thousandth(std::string_view stage, uint32_t thousandth, float progress) {
  if (thousandth == last_thousandth_) return;
  last_thousandth_ = thousandth;
  send(stage, progress);
}

void MigrationProgress::send(std::string_view stage, float progress) {
  nlohmann::ordered_json payload = nlohmann::ordered_json::object();
  payload["stage"] = stage;
  payload["progress"] = as_written(progress);
  payload["jobId"] = job_id_;
  send_(payload);
}

}  // namespace commands
