#pragma once
// The "PdfMigrationProgress" events of one migration between two PDFs. The
// overall progress runs 0 to 1 over four bands: extracting the old PDF (to
// 0.175), extracting the new one (to 0.35), aligning (to 0.7) and matching
// (to 1). Reports are reduced to changes of the thousandth, so a run sends
// at most one event per thousandth whatever the size of the PDFs. Every
// payload names its migration's job id, so that each page keeps only the
// events of the migration it started.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace commands {

class MigrationProgress {
 public:
  using Send = std::function<void(const nlohmann::ordered_json& payload)>;
  MigrationProgress(std::string job_id, Send send) : job_id_(std::move(job_id)), send_(std::move(send)) {}

  // "extracting" at 0, whatever was reported before.
  void start();
  // Callbacks of each step, as (done, total); a total of 0 counts as 1.
  void extracted_old(size_t done, size_t total) { report("extracting", band(done, total) * 0.5f * 0.35f); }
  void extracted_new(size_t done, size_t total) { report("extracting", (band(done, total) * 0.5f + 0.5f) * 0.35f); }
  void aligned(size_t done, size_t total) { report("aligning", band(done, total) * 0.35f + 0.35f); }
  void matched(size_t done, size_t total) { report("matching", band(done, total) * 0.3f + 0.7f); }
  // The fixed reports between steps; sent only when the step before made
  // no report of its own that reached the band's end.
  void aligning_starts() { report_thousandth("aligning", 350, 0.35f); }
  void matching_starts() { report_thousandth("matching", 700, 0.7f); }
  void done() { report_thousandth("done", 1000, 1.0f); }

 private:
  static float band(size_t done, size_t total) {
    return static_cast<float>(done) / static_cast<float>(total == 0 ? 1 : total);
  }
  void report(std::string_view stage, float progress);
  void report_thousandth(std::string_view stage, uint32_t thousandth, float progress);
  void send(std::string_view stage, float progress);

  std::string job_id_;
  Send send_;
  uint32_t last_thousandth_ = 0;
};

}  // namespace commands
