#pragma once
// A PDF parsed by QPDF's object layer, for reading and changing its objects
// and writing it anew. QPDF reads the shared bytes in place, so the document
// keeps its share of them. Not safe for use from two threads at once.
#include <cstdint>
#include <memory>
#include <string>

#include "pdf_import/import_jobs.hpp"
#include "util/expected.hpp"

class QPDF;

namespace pdf_import {

class ParsedPdf {
 public:
  // The error text is QPDF's. Object streams whose objects would expand
  // beyond what a script PDF needs are refused before QPDF unpacks them.
  static util::Expected<ParsedPdf, std::string> parse(SharedPdf bytes);
  ParsedPdf(ParsedPdf&&) noexcept;
  ParsedPdf& operator=(ParsedPdf&&) noexcept;
  ~ParsedPdf();

  QPDF& qpdf() { return *qpdf_; }
  std::size_t input_size() const { return bytes_->size(); }

  // The whole document written anew: streams keep their encoding, streams
  // stored uncompressed are compressed.
  util::Expected<PdfBytes, std::string> write();

 private:
  ParsedPdf(SharedPdf bytes, std::unique_ptr<QPDF> qpdf);
  SharedPdf bytes_;
  std::unique_ptr<QPDF> qpdf_;
};

}  // namespace pdf_import
