#pragma once
// Running image optimisations by job id: each belongs to the window that
// started it, which alone may cancel it, and reports its progress there.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "pdf_import/cancel_flag.hpp"

namespace pdf_import {

enum class OptimizationPhase { Scanning, Optimizing, Finished, Cancelling, Cancelled };
std::string_view phase_name(OptimizationPhase phase);

// The payload of the "PdfOptimizationProgress" event.
struct PdfOptimizationProgress {
  std::string job_id;
  std::string file_name;
  OptimizationPhase phase = OptimizationPhase::Scanning;
  std::uint64_t completed_images = 0;
  std::uint64_t total_images = 0;
  std::optional<std::string> source;
};

// One optimisation run, registered under "pdf-optimization-N" from its
// creation to its end.
class OptimizationJob {
 public:
  OptimizationJob(std::string window_label, std::string file_name, std::optional<std::string> source);
  ~OptimizationJob();
  OptimizationJob(const OptimizationJob&) = delete;
  OptimizationJob& operator=(const OptimizationJob&) = delete;

  const std::string& id() const { return id_; }
  const std::string& window_label() const { return window_label_; }
  const CancelFlag& flag() const { return *flag_; }
  bool cancelled() const { return is_cancelled(flag_.get()); }
  PdfOptimizationProgress progress(OptimizationPhase phase, std::uint64_t completed, std::uint64_t total) const;

 private:
  std::string id_;
  std::string window_label_;
  std::string file_name_;
  std::optional<std::string> source_;
  SharedCancelFlag flag_;
};

// Tells the page that a cancel was taken; answers an error text when the
// message could not be sent.
using AnnounceCancel = std::function<std::optional<std::string>(const PdfOptimizationProgress&)>;

// Cancels the job when `window_label` started it, then announces the
// "Cancelling" phase while the job is still registered. Answers the error
// text, or nothing when the cancel was taken and announced.
std::optional<std::string> cancel_pdf_optimization(const std::string& job_id, const std::string& window_label,
                                                   const AnnounceCancel& announce);

}  // namespace pdf_import
