/*
 * Wraps QPDF so that callers deal in plain numbers, bytes and error texts. Parsing reads the
 * shared bytes, then unpacks each object stream once to check how far it expands. After that,
 * streams can be visited, copied out or replaced in memory, and write() serialises the result.
 * parse, visit_streams, stored_data and write turn exceptions into error texts; plain_object_count
 * and replace_with_jpeg let them through, so their callers must be ready to catch.
 */
#include "pdf_import/qpdf_document.hpp"

#include <algorithm>
#include <exception>
#include <optional>
#include <set>
#include <stdexcept>

#include <fmt/format.h>
#include <qpdf/Buffer.hh>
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
    // Tested before subtracting, so left_ cannot wrap; a chunk exactly as long as the rest still
    // passes.
    if (length > left_) {
      // check_object_streams swallows the exception as it does for damaged data, so this flag is
      // what tells the two apart.
      exceeded_ = true;
      throw std::length_error("total limit");
    }
    left_ -= length;
  }
  // Leaves the count alone, since one instance receives one object stream after another.
  void finish() override {}
  bool exceeded() const { return exceeded_; }

 private:
  std::size_t left_;
  bool exceeded_ = false;
};

// Collects the writer's output in the caller's vector, which is held by reference and must outlive
// the pipeline.
class AppendTo final : public Pipeline {
 public:
  explicit AppendTo(PdfBytes& out) : Pipeline("output", nullptr), out_(out) {}
  void write(unsigned char const* data, size_t length) override { out_.insert(out_.end(), data, data + length); }
  void finish() override {}

 private:
  PdfBytes& out_;
};

// Type 2 entries are objects packed in an object stream. Many of them name the same container, so
// the set makes sure each is unpacked once: 200 objects in stream 12 give the single number 12.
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
    // Object streams have generation 0 by the PDF standard.
    auto stream = qpdf.getObjectByID(number, 0);
    if (!stream.isStream()) continue;  // QPDF reports the damage when it resolves the objects
    try {
      // Generalized decoding undoes filters such as Flate, so the limit counts unpacked bytes
      // rather than stored ones.
      stream.pipeStreamData(&total, 0, qpdf_dl_generalized, true);
    } catch (const std::exception&) {
      // Damaged data: QPDF says so itself when it resolves the objects.
    }
    // Asked after each stream, so that the message names the one that was refused.
    if (take_stream_expansion_refused())
      return fmt::format("object stream {} expands beyond {} MiB", number, kDecodedStreamCap >> 20);
    if (total.exceeded())
      return fmt::format("object streams expand beyond {} MiB together", kObjectStreamsTotalCap >> 20);
  }
  return std::nullopt;
}

}  // namespace

ParsedPdf::ParsedPdf(SharedPdf bytes, std::unique_ptr<QPDF> qpdf) : bytes_(std::move(bytes)), qpdf_(std::move(qpdf)) {}
// Defaulted here because destroying a unique_ptr<QPDF> needs the complete type, which the header
// only declares. On destruction qpdf_ goes before bytes_, which it reads from.
ParsedPdf::ParsedPdf(ParsedPdf&&) noexcept = default;
ParsedPdf& ParsedPdf::operator=(ParsedPdf&&) noexcept = default;
ParsedPdf::~ParsedPdf() = default;

util::Expected<ParsedPdf, std::string> ParsedPdf::parse(SharedPdf bytes) {
  try {
    install_bounded_stream_filters();
    // Called only for its effect: a refusal left by earlier work must not be taken for this
    // document's in the check below.
    take_stream_expansion_refused();
    auto qpdf = std::make_unique<QPDF>();
    qpdf->setSuppressWarnings(true);
    qpdf->processMemoryFile("PDF", reinterpret_cast<const char*>(bytes->data()), bytes->size());
    if (take_stream_expansion_refused())
      return util::unexpected(
          fmt::format("cross-reference data expands beyond {} MiB", kDecodedStreamCap >> 20));
    if (auto refused = check_object_streams(*qpdf)) return util::unexpected(std::move(*refused));
    // Moving the shared handle leaves the buffer where it is, so what QPDF points at stays valid.
    return ParsedPdf(std::move(bytes), std::move(qpdf));
  } catch (const std::exception& error) {
    return util::unexpected(std::string(error.what()));
  }
}

std::size_t ParsedPdf::plain_object_count() {
  std::size_t count = 0;
  for (const auto& entry : qpdf_->getXRefTable())
    if (entry.second.getType() == 1) ++count;
  return count;
}

namespace {

// The range is checked before the cast, which would otherwise turn 4294967296 into a width of 0.
std::optional<std::uint32_t> pixel_side(QPDFObjectHandle value) {
  if (!value.isInteger()) return std::nullopt;
  const long long side = value.getIntValue();
  if (side < 0 || side > 0xffffffffLL) return std::nullopt;
  return static_cast<std::uint32_t>(side);
}

std::string name_or_empty(QPDFObjectHandle value) { return value.isName() ? value.getName() : std::string(); }

// The casts lose nothing only because visit_streams has already dropped negative numbers and
// generations above 0xffff.
StreamFacts facts_of(QPDFObjectHandle stream, QPDFObjGen id) {
  auto dict = stream.getDict();
  StreamFacts facts;
  facts.object = static_cast<std::uint32_t>(id.getObj());
  facts.generation = static_cast<std::uint16_t>(id.getGen());
  facts.image = dict.getKey("/Subtype").isNameAndEquals("/Image");
  facts.width = pixel_side(dict.getKey("/Width"));
  facts.height = pixel_side(dict.getKey("/Height"));
  facts.filter = name_or_empty(dict.getKey("/Filter"));
  facts.colour_space = name_or_empty(dict.getKey("/ColorSpace"));
  facts.decode_or_mask = dict.hasKey("/Decode") || dict.hasKey("/Mask") || dict.hasKey("/SMask");
  return facts;
}

constexpr std::size_t kStopAskedEvery = 256;

}  // namespace

util::Expected<bool, std::string> ParsedPdf::visit_streams(const std::function<bool()>& stop,
                                                           const std::function<void(const StreamFacts&)>& visit) {
  try {
    std::size_t index = 0;
    for (const auto& [id, entry] : qpdf_->getXRefTable()) {
      if (entry.getType() != 1) continue;
      // Counts every stand-alone object, stream or not, so a stop is noticed even where streams
      // are rare.
      if (index++ % kStopAskedEvery == 0 && stop()) return true;
      if (id.getObj() < 0 || id.getGen() < 0 || id.getGen() > 0xffff) continue;
      std::optional<StreamFacts> facts;
      try {
        auto object = qpdf_->getObject(id);
        if (object.isStream()) facts = facts_of(object, id);
      } catch (const std::exception&) {
        // A damaged object is no image worth shrinking.
      }
      // Called outside the inner try, so an exception from the visitor ends the walk with an error
      // instead of passing for a damaged object.
      if (facts) visit(*facts);
    }
    return false;
  } catch (const std::exception& error) {
    return util::unexpected(std::string(error.what()));
  }
}

util::Expected<std::optional<PdfBytes>, std::string> ParsedPdf::stored_data(std::uint32_t object,
                                                                            std::uint16_t generation) {
  try {
    auto stream = qpdf_->getObjectByID(static_cast<int>(object), generation);
    // An empty optional is a success without data, which process_image treats as an unchanged
    // image, not as a failure.
    if (!stream.isStream()) return std::optional<PdfBytes>();
    auto data = stream.getRawStreamData();
    return std::optional<PdfBytes>(PdfBytes(data->getBuffer(), data->getBuffer() + data->getSize()));
  } catch (const std::exception& error) {
    return util::unexpected(std::string(error.what()));
  }
}

bool ParsedPdf::replace_with_jpeg(std::uint32_t object, std::uint16_t generation, const PdfBytes& jpeg,
                                  std::uint32_t width, std::uint32_t height, bool grey) {
  auto stream = qpdf_->getObjectByID(static_cast<int>(object), generation);
  if (!stream.isStream()) return false;
  // The buffer points into the caller's bytes rather than copying them.
  auto data = std::make_shared<Buffer>(const_cast<unsigned char*>(jpeg.data()), jpeg.size());
  // The null drops the old decode parameters, which belonged to the former encoding.
  stream.replaceStreamData(data, QPDFObjectHandle::newName("/DCTDecode"), QPDFObjectHandle::newNull());
  auto dict = stream.getDict();
  // Replacing the data updates only the filter, its parameters and the length, so the size and
  // colour entries must be brought in line with the new JPEG here.
  dict.replaceKey("/Width", QPDFObjectHandle::newInteger(width));
  dict.replaceKey("/Height", QPDFObjectHandle::newInteger(height));
  dict.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(8));
  dict.replaceKey("/ColorSpace", QPDFObjectHandle::newName(grey ? "/DeviceGray" : "/DeviceRGB"));
  return true;
}

util::Expected<PdfBytes, std::string> ParsedPdf::write() {
  try {
    PdfBytes out;
    // Only a starting capacity: longer output still grows the vector.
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
