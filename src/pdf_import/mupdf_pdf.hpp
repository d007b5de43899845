#pragma once
// A PDF opened with MuPDF from bytes in memory, for its text. Each document
// has its own MuPDF context whose allocations are capped, so a hostile file
// ends in an error text rather than in unbounded memory. One thread at a
// time; the bytes must outlive the document.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "util/expected.hpp"

namespace pdf_import {

class MupdfPdf {
 public:
  // The error text is MuPDF's.
  static util::Expected<MupdfPdf, std::string> open(std::span<const std::uint8_t> pdf);
  MupdfPdf(MupdfPdf&&) noexcept;
  MupdfPdf& operator=(MupdfPdf&&) noexcept;
  ~MupdfPdf();

  util::Expected<std::uint32_t, std::string> page_count();
  // The characters (Unicode code points) of each text line of the page
  // (counted from 0), in the extractor's reading order.
  util::Expected<std::vector<std::vector<int>>, std::string> page_text_lines(std::uint32_t index);

 private:
  struct State;
  explicit MupdfPdf(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace pdf_import
