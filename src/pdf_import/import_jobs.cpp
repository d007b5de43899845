#include "pdf_import/import_jobs.hpp"

#include <map>
#include <mutex>

namespace pdf_import {
namespace {

struct Registry {
  std::mutex lock;
  std::map<std::string, std::shared_ptr<PdfBytes>> jobs;
  std::uint64_t next = 0;
};

Registry& registry() {
  static Registry instance;
  return instance;
}

}  // namespace

std::string register_pdf_import(PdfBytes bytes) {
  auto shared = std::make_shared<PdfBytes>(std::move(bytes));
  auto& r = registry();
  std::lock_guard hold(r.lock);
  std::string id = "pdf-import-" + std::to_string(r.next++);
  r.jobs[id] = std::move(shared);
  return id;
}

SharedPdf get_pdf_import(const std::string& id) {
  auto& r = registry();
  std::lock_guard hold(r.lock);
  auto found = r.jobs.find(id);
  return found == r.jobs.end() ? nullptr : found->second;
}

void store_pdf_import(const std::string& id, PdfBytes bytes) {
  auto shared = std::make_shared<PdfBytes>(std::move(bytes));
  auto& r = registry();
  std::lock_guard hold(r.lock);
  r.jobs[id] = std::move(shared);
}

std::optional<PdfBytes> take_pdf_import(const std::string& id) {
  std::shared_ptr<PdfBytes> taken;
  {
    auto& r = registry();
    std::lock_guard hold(r.lock);
    auto found = r.jobs.find(id);
    if (found == r.jobs.end()) return std::nullopt;
    taken = std::move(found->second);
    r.jobs.erase(found);
  }
  // Moved out when nobody else still reads them, copied otherwise.
  if (taken.use_count() == 1) return std::move(*taken);
  return *taken;
}

}  // namespace pdf_import
