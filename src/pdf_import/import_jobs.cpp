/*
 * Keeps PDF bytes by job id in one map behind one lock. Functions that put bytes in wrap them in a
 * shared pointer before they lock, and readers get a pointer that stays valid after the job is
 * replaced or removed, because a replacement is a new vector.
 */
#include "pdf_import/import_jobs.hpp"

#include "pdf_import/job_registry.hpp"

namespace pdf_import {
namespace {

using Registry = JobRegistry<std::shared_ptr<PdfBytes>>;

Registry& registry() {
  static Registry instance;
  return instance;
}

}  // namespace

std::string register_pdf_import(PdfBytes bytes) {
  auto shared = std::make_shared<PdfBytes>(std::move(bytes));
  auto& r = registry();
  std::lock_guard hold(r.lock);
  std::string id = r.new_id("pdf-import-");
  r.entries[id] = std::move(shared);
  return id;
}

SharedPdf get_pdf_import(const std::string& id) {
  auto& r = registry();
  std::lock_guard hold(r.lock);
  auto found = r.entries.find(id);
  // An unknown id gives null.
  return found == r.entries.end() ? nullptr : found->second;
}

void store_pdf_import(const std::string& id, PdfBytes bytes) {
  auto shared = std::make_shared<PdfBytes>(std::move(bytes));
  auto& r = registry();
  std::lock_guard hold(r.lock);
  r.entries[id] = std::move(shared);
}

void clear_pdf_import_job(const std::string& id) {
  // Declared ahead of hold, so it is destroyed after it.
  std::shared_ptr<PdfBytes> released;
  auto& r = registry();
  std::lock_guard hold(r.lock);
  auto found = r.entries.find(id);
  if (found == r.entries.end()) return;
  released = std::move(found->second);  // freed after the lock is let go
  r.entries.erase(found);
}

bool replace_pdf_import(const std::string& id, PdfBytes bytes) {
  auto shared = std::make_shared<PdfBytes>(std::move(bytes));
  auto& r = registry();
  std::lock_guard hold(r.lock);
  auto found = r.entries.find(id);
  if (found == r.entries.end()) return false;
  // shared leaves with the old bytes and, declared before hold, lets go of them only after
  // unlocking.
  std::swap(found->second, shared);
  return true;
}

std::optional<PdfBytes> take_pdf_import(const std::string& id) {
  std::shared_ptr<PdfBytes> taken;
  {
    auto& r = registry();
    std::lock_guard hold(r.lock);
    auto found = r.entries.find(id);
    if (found == r.entries.end()) return std::nullopt;
    taken = std::move(found->second);
    // With the entry gone nobody can fetch the job again, so a use count of 1 below means this is
    // the sole owner.
    r.entries.erase(found);
  }
  // Moved out when nobody else still reads them, copied otherwise.
  if (taken.use_count() == 1) return std::move(*taken);
  return *taken;
}

}  // namespace pdf_import
