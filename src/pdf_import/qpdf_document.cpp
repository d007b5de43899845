#include "pdf_import/qpdf_document.hpp"

#include <exception>
#include <set>

#include <fmt/format.h>
#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include "pdf_import/bounded_stream_filters.hpp"

namespace pdf_import {
namespace {

// Object streams hold dictionaries and arrays, never page images: a few
// megabytes in a large script. Each is unpacked once up front, so that one
// expanding beyond reason (each stream is cut at the filters' cap, all of
// them together here) is refused before QPDF makes objects of it.
constexpr std::size_t kObjectStreamsTotalCap = std::size_t{256} << 20;

// Counts what passes and throws once the budget is spent; the bytes go
// nowhere.
class TotalLimit final : public Pipeline {
 public:
  explicit TotalLimit(std::size_t limit) : Pipeline("total limit", nullptr), left_(limit) {}
  void write(unsigned char const*, size_t length) override {
    if (length > left_) {
      exceeded_ = true;
      throw std::length_error("total limit");
    }
    left_ -= length;
  }
  void finish() override {}
  bool exceeded() const { return exceeded_; }

 private:
  std::size_t left_;
  bool exceeded_ = false;
};

class AppendTo final : public Pipeline {
 public:
  explicit AppendTo(PdfBytes& out) : Pipeline("output", nullptr), out_(out) {}
  void write(unsigned char const* data, size_t length) override { out_.insert(out_.end(), data, data + length); }
  void finish() override {}

 private:
  PdfBytes& out_;
};

std::set<int> object_stream_numbers(QPDF& qpdf) {
  std::set<int> numbers;
  for (const auto& [id, entry] : qpdf.getXRefTable())
    if (entry.getType() == 2) numbers.insert(entry.getObjStreamNumber());
  return numbers;
}

// An error text when an object stream expands too far, nothing otherwise.
std::optional<std::string> check_object_streams(QPDF& qpdf) {
  TotalLimit total(kObjectStreamsTotalCap);
  for (int number : object_stream_numbers(qpdf)) {
    auto stream = qpdf.getObjectByID(number, 0);
    if (!stream.isStream()) continue;  // QPDF reports the damage when it resolves the objects
    try {
      stream.pipeStreamData(&total, 0, qpdf_dl_generalized, true);
    } catch (const std::exception&) {
      // Damaged data: QPDF says so itself when it resolves the objects.
    }
    if (take_stream_expansion_refused())
      return fmt::format("object stream {} expands beyond {} MiB", number, kDecodedStreamCap >> 20);
    if (total.exceeded())
      return fmt::format("object streams expand beyond {} MiB together", kObjectStreamsTotalCap >> 20);
  }
  return std::nullopt;
}

}  // namespace

ParsedPdf::ParsedPdf(SharedPdf bytes, std::unique_ptr<QPDF> qpdf) : bytes_(std::move(bytes)), qpdf_(std::move(qpdf)) {}
ParsedPdf::ParsedPdf(ParsedPdf&&) noexcept = default;
ParsedPdf& ParsedPdf::operator=(ParsedPdf&&) noexcept = default;
ParsedPdf::~ParsedPdf() = default;

util::Expected<ParsedPdf, std::string> ParsedPdf::parse(SharedPdf bytes) {
  try {
    install_bounded_stream_filters();
    take_stream_expansion_refused();
    auto qpdf = std::make_unique<QPDF>();
    qpdf->setSuppressWarnings(true);
    qpdf->processMemoryFile("PDF", reinterpret_cast<const char*>(bytes->data()), bytes->size());
    if (take_stream_expansion_refused())
      return util::unexpected(
          fmt::format("cross-reference data expands beyond {} MiB", kDecodedStreamCap >> 20));
    if (auto refused = check_object_streams(*qpdf)) return util::unexpected(std::move(*refused));
    return ParsedPdf(std::move(bytes), std::move(qpdf));
  } catch (const std::exception& error) {
    return util::unexpected(std::string(error.what()));
  }
}

util::Expected<PdfBytes, std::string> ParsedPdf::write() {
  try {
    PdfBytes out;
    out.reserve(bytes_->size());
    AppendTo sink(out);
    QPDFWriter writer(*qpdf_);
    writer.setOutputPipeline(&sink);
    writer.setDecodeLevel(qpdf_dl_none);
    writer.setCompressStreams(true);
    writer.write();
    return out;
  } catch (const std::exception& error) {
    return util::unexpected(std::string(error.what()));
  }
}

}  // namespace pdf_import
