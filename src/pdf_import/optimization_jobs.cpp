/*
 * Keeps the running PDF optimizations in one registry for the process, so that a cancel request
 * can find a job by id. A job registers itself when constructed and leaves when destroyed, both
 * under the registry's lock. Cancelling holds the same lock while it checks the window, sets the
 * shared flag and announces the change.
 */
#include "pdf_import/optimization_jobs.hpp"

#include "pdf_import/job_registry.hpp"

namespace pdf_import {
namespace {

struct Registered {
  // Borrowed: valid as long as the entry exists, since the job's destructor removes it under the
  // lock.
  const OptimizationJob* job;
  SharedCancelFlag flag;
};

using Registry = JobRegistry<Registered>;

Registry& registry() {
  static Registry instance;
  return instance;
}

}  // namespace

std::string_view phase_name(OptimizationPhase phase) {
  switch (phase) {
    case OptimizationPhase::Scanning: return "Scanning";
    case OptimizationPhase::Optimizing: return "Optimizing";
    case OptimizationPhase::Finished: return "Finished";
    case OptimizationPhase::Cancelling: return "Cancelling";
    case OptimizationPhase::Cancelled: return "Cancelled";
  }
  return "Scanning";
}

OptimizationJob::OptimizationJob(std::string window_label, std::string file_name, std::optional<std::string> source)
    : window_label_(std::move(window_label)),
      file_name_(std::move(file_name)),
      source_(std::move(source)),
      flag_(std::make_shared<CancelFlag>(false)) {
  // Registering comes last, when the members that another thread may read through `this` are set.
  auto& r = registry();
  std::lock_guard hold(r.lock);
  id_ = r.new_id("pdf-optimization-");
  r.entries.emplace(id_, Registered{this, flag_});
}

OptimizationJob::~OptimizationJob() {
  auto& r = registry();
  // Waits for a cancel that is still reading this job.
  std::lock_guard hold(r.lock);
  r.entries.erase(id_);
}

PdfOptimizationProgress OptimizationJob::progress(OptimizationPhase phase, std::uint64_t completed,
                                                  std::uint64_t total) const {
  return {id_, file_name_, phase, completed, total, source_};
}

// `announce` runs under the registry's lock, which is not recursive, so it must not create, end or
// cancel a job on this thread.
std::optional<std::string> cancel_pdf_optimization(const std::string& job_id, const std::string& window_label,
                                                   const AnnounceCancel& announce) {
  auto& r = registry();
  std::lock_guard hold(r.lock);
  auto found = r.entries.find(job_id);
  if (found == r.entries.end()) return "PDF optimization is no longer running";
  const OptimizationJob& job = *found->second.job;
  // Checked before the flag is touched, so a request from another window changes nothing.
  if (job.window_label() != window_label) return "PDF optimization belongs to a different window";
  found->second.flag->store(true);
  // Still under the lock: the job cannot end while it is read.
  if (auto failed = announce(job.progress(OptimizationPhase::Cancelling, 0, 0)))
    return "Could not report PDF cancellation: " + *failed;
  return std::nullopt;
}

}  // namespace pdf_import
