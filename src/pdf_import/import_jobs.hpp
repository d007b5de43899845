#pragma once
// PDFs prepared by the import dialog, kept by job id until a new document
// takes them. One registry for the whole process; the bytes are shared and
// never changed in place.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pdf_import {

using PdfBytes = std::vector<std::uint8_t>;
using SharedPdf = std::shared_ptr<const PdfBytes>;

// Stores the bytes under a new id "pdf-import-N" (N counts from 0).
std::string register_pdf_import(PdfBytes bytes);
// The job's bytes; it stays registered.
SharedPdf get_pdf_import(const std::string& id);
// Puts the bytes under the id, replacing what was there.
void store_pdf_import(const std::string& id, PdfBytes bytes);
// Removes the job and answers its bytes.
std::optional<PdfBytes> take_pdf_import(const std::string& id);
// Removes the job; an unknown id is ignored.
void clear_pdf_import_job(const std::string& id);
// Puts the bytes under the id only while the job is still registered.
bool replace_pdf_import(const std::string& id, PdfBytes bytes);

}  // namespace pdf_import
