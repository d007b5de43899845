#pragma once
// Running text scans and image checks by inspection id, so that the page can
// stop one: each holds a cancel flag in one registry for the whole process
// while it runs.
#include <optional>
#include <string>

#include "pdf_import/cancel_flag.hpp"

namespace pdf_import {

// One running inspection's registration. Creating it registers a fresh flag
// under the id (the page's, or "pdf-inspection-N" when it gave none); its
// end removes that registration.
class PdfInspectionJob {
 public:
  explicit PdfInspectionJob(std::optional<std::string> id);
  ~PdfInspectionJob();
  PdfInspectionJob(const PdfInspectionJob&) = delete;
  PdfInspectionJob& operator=(const PdfInspectionJob&) = delete;

  const std::string& id() const { return id_; }
  const CancelFlag& flag() const { return *flag_; }
  bool cancelled() const { return is_cancelled(flag_.get()); }

 private:
  std::string id_;
  SharedCancelFlag flag_;
};

// Sets the flag of the inspection running under the id. A cancel for an id
// the page named but that is not registered yet is remembered (a few of
// them), so that the inspection starts cancelled when its request comes
// after the cancel.
void cancel_pdf_inspection(const std::string& id);

}  // namespace pdf_import
