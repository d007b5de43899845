#pragma once
// A PDF parsed by QPDF's object layer: what the image check reads of its
// streams, the data of one stream, replacing an image by a JPEG, and writing
// the document anew. QPDF reads the shared bytes in place, so the document
// keeps its share of them. Not safe for use from two threads at once.
//
// The only file besides the stream filters that includes QPDF's headers,
// which clang cannot compile in C++20 mode: it is written in C++17 (the fuzz
// tree builds it so).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "pdf_import/import_jobs.hpp"
#include "util/expected.hpp"

class QPDF;

namespace pdf_import {

// What one stream object's dictionary says, for telling an oversized page
// image. Entries of the wrong type read as absent.
struct StreamFacts {
  std::uint32_t object = 0;
  std::uint16_t generation = 0;
  bool image = false;                    // /Subtype /Image
  std::optional<std::uint32_t> width;    // an integer from 0 below 2^32
  std::optional<std::uint32_t> height;
  std::string filter;                    // the one name, "" for none or an array
  std::string colour_space;              // the name, "" for anything else
  bool decode_or_mask = false;           // has /Decode, /Mask or /SMask
};

class ParsedPdf {
 public:
  // The error text is QPDF's, or says which compressed structure expands
  // beyond what a script PDF needs.
  static util::Expected<ParsedPdf, std::string> parse(SharedPdf bytes);
  ParsedPdf(ParsedPdf&&) noexcept;
  ParsedPdf& operator=(ParsedPdf&&) noexcept;
  ~ParsedPdf();

  std::size_t input_size() const { return bytes_->size(); }
  // Objects stored on their own (streams are never inside object streams).
  std::size_t plain_object_count();

  // Visits the stream objects in ascending order of number, then
  // generation. `stop` is asked before the first object and every 256th
  // after it; the visit ends when it says so. Damaged objects are skipped.
  // Answers whether the visit was stopped, or QPDF's error.
  util::Expected<bool, std::string> visit_streams(const std::function<bool()>& stop,
                                                  const std::function<void(const StreamFacts&)>& visit);

  // The stream's data as stored (decrypted, not decoded); nothing when the
  // object is missing or no stream.
  util::Expected<std::optional<PdfBytes>, std::string> stored_data(std::uint32_t object, std::uint16_t generation);

  // Makes the image object a baseline JPEG of the given size: data, /Filter
  // /DCTDecode, /Width, /Height, /BitsPerComponent 8, /ColorSpace, no
  // /DecodeParms; other entries stay. The bytes are read when the document
  // is written and must live until then. False when the object is missing
  // or no stream.
  bool replace_with_jpeg(std::uint32_t object, std::uint16_t generation, const PdfBytes& jpeg, std::uint32_t width,
                         std::uint32_t height, bool grey);

  // The whole document written anew: streams keep their encoding, streams
  // stored uncompressed are compressed.
  util::Expected<PdfBytes, std::string> write();

 private:
  ParsedPdf(SharedPdf bytes, std::unique_ptr<QPDF> qpdf);
  SharedPdf bytes_;
  std::unique_ptr<QPDF> qpdf_;
};

}  // namespace pdf_import
