#include "pdf_import/inspection_jobs.hpp"

#include <algorithm>
#include <deque>

#include "pdf_import/job_registry.hpp"

namespace pdf_import {
namespace {

// Cancels that came before their inspection; the oldest are forgotten
// first, so a page cannot make the list grow without bound.
constexpr std::size_t kEarlyCancelsKept = 64;

struct Registry : JobRegistry<SharedCancelFlag> {
  std::deque<std::string> early_cancels;
};

Registry& registry() {
  static Registry instance;
  return instance;
}

// Under the lock: whether a cancel for `id` came first (and forgets it).
bool take_early_cancel(Registry& r, const std::string& id) {
  auto found = std::find(r.early_cancels.begin(), r.early_cancels.end(), id);
  if (found == r.early_cancels.end()) return false;
  r.early_cancels.erase(found);
  return true;
}

}  // namespace

PdfInspectionJob::PdfInspectionJob(std::optional<std::string> id) : flag_(std::make_shared<CancelFlag>(false)) {
  auto& r = registry();
  std::lock_guard hold(r.lock);
  if (id) {
    id_ = std::move(*id);
    if (take_early_cancel(r, id_)) flag_->store(true);
  } else {
    id_ = r.new_id("pdf-inspection-");
  }
  r.entries[id_] = flag_;
}

PdfInspectionJob::~PdfInspectionJob() {
  auto& r = registry();
  std::lock_guard hold(r.lock);
  // A newer inspection may have taken the id over; its registration stays.
  auto found = r.entries.find(id_);
  if (found != r.entries.end() && found->second == flag_) r.entries.erase(found);
}

void cancel_pdf_inspection(const std::string& id) {
  auto& r = registry();
  std::lock_guard hold(r.lock);
  auto found = r.entries.find(id);
  if (found != r.entries.end()) {
    found->second->store(true);
    return;
  }
  if (std::find(r.early_cancels.begin(), r.early_cancels.end(), id) != r.early_cancels.end()) return;
  r.early_cancels.push_back(id);
  if (r.early_cancels.size() > kEarlyCancelsKept) r.early_cancels.pop_front();
}

}  // namespace pdf_import
