// Malformed and hostile PDFs: each ends in a clear error or a sound result,
// within bounded memory, and the caller's bytes stay exactly as they were.
#include <gtest/gtest.h>

#include <zlib.h>

#include <random>

#include <fmt/format.h>

#include "pdf_fixtures.hpp"
#include "pdf_import/large_images.hpp"
#include "pdf_import/optimize_pdf.hpp"
#include "pdf_import/text_scan.hpp"

namespace pdf_import {
namespace {

using namespace pdf_fixtures;

// `prefix` then `zeros` zero bytes, deflated without ever holding them all.
Bytes deflated(const Bytes& prefix, std::size_t zeros) {
  z_stream stream{};
  deflateInit(&stream, 9);
  Bytes out(1 << 20);
  Bytes chunk(1 << 20, 0);
  std::size_t produced = 0;
  // Feeds one piece of input to the stream and appends what comes out at `produced`. The stream
  // keeps its state between calls, so the pieces form one zlib stream.
  auto pump = [&](const std::uint8_t* data, std::size_t size, int flush) {
    stream.next_in = const_cast<std::uint8_t*>(data);
    stream.avail_in = unsigned(size);
    do {
      // Keeps at least 64 KiB free for each deflate call, so it can always make progress. The
      // resize may move the buffer, which is why next_out is set again from `produced` in every
      // round.
      if (out.size() - produced < 65536) out.resize(out.size() * 2);
      stream.next_out = out.data() + produced;
      stream.avail_out = unsigned(out.size() - produced);
      deflate(&stream, flush);
      produced = out.size() - stream.avail_out;
    } while (stream.avail_in > 0 || (flush == Z_FINISH && stream.avail_out == 0));
  };
  pump(prefix.data(), prefix.size(), Z_NO_FLUSH);
  // The last chunk may be a partial one, and subtracting the same minimum keeps the unsigned
  // `left` from wrapping below zero. 200 MiB takes 200 rounds over the one 1 MiB buffer.
  for (std::size_t left = zeros; left > 0; left -= std::min(left, chunk.size()))
    pump(chunk.data(), std::min(left, chunk.size()), Z_NO_FLUSH);
  // Z_FINISH has no input left to consume, so the loop goes by the output instead: a completely
  // filled buffer may mean that more is pending.
  pump(nullptr, 0, Z_FINISH);
  deflateEnd(&stream);
  out.resize(produced);
  return out;
}

Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

const std::string kImageEntries =
    "/Type /XObject /Subtype /Image /Width 3000 /Height 3000 /BitsPerComponent 8 /ColorSpace /DeviceRGB "
    "/Filter /DCTDecode";

Bytes scanned_page(const Scratch& scratch) {
  RawPdf pdf;
  add_image_page(pdf, pdf.add_stream(kImageEntries, scan_jpeg(scratch, {3000, 3000, false, 92, 60})));
  return pdf.bytes();
}

// An object stream whose one object is followed by 200 MiB of zeros.
Bytes object_stream_bomb() {
  RawPdf pdf;
  pdf.add_page("BT ET", "6 0 R");
  // "6 0 " is the stream's index, object 6 at offset 0. Its four bytes are what /First 4 skips, so
  // the object itself, << >>, starts right behind them.
  const Bytes packed = deflated(text("6 0 << >>"), std::size_t{200} << 20);
  const int stream = pdf.add_stream("/Type /ObjStm /N 1 /First 4 /Filter /FlateDecode", packed);
  // The page already refers to 6 0 R, so this placeholder must get exactly the number 6. The
  // cross-reference stream then places object 6 inside the object stream.
  EXPECT_EQ(pdf.add_object("null"), 6);
  return pdf.bytes_with_xref_stream({{6, stream}}, [](Bytes table) { return table; }, "");
}

// A cross-reference stream that inflates to 200 MiB.
Bytes xref_stream_bomb() {
  RawPdf pdf;
  pdf.add_page("BT ET", "<< >>");
  // The real table comes first and the zeros follow it, so the excess shows only to a reader that
  // goes on inflating past the entries.
  return pdf.bytes_with_xref_stream(
      {}, [](Bytes table) { return deflated(table, std::size_t{200} << 20); }, "/Filter /FlateDecode");
}

// A page whose content stream inflates to 200 MiB of white space.
Bytes content_stream_bomb() {
  RawPdf pdf;
  // A zero byte counts as white space in PDF, so the zeros after BT are valid content that a
  // parser has to skip through.
  const int content = pdf.add_stream("/Filter /FlateDecode", deflated(text("BT "), std::size_t{200} << 20));
  pdf.add_object(fmt::format("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents {} 0 R >>", content));
  Bytes bytes = pdf.bytes();
  // Hang the page on the page tree by hand: the helper's list is empty.
  std::string s(bytes.begin(), bytes.end());
  const std::string empty_tree = "<< /Type /Pages /Kids [] /Count 0 >>";
  // The page was added right after its content stream, so its number is content + 1. The search
  // text must match the helper's output exactly: if it is not found, replace throws
  // std::out_of_range.
  s.replace(s.find(empty_tree), empty_tree.size(), fmt::format("<< /Type /Pages /Kids [{} 0 R] /Count 1 >>", content + 1));
  return pdf_fixtures::Bytes(s.begin(), s.end());
}

Bytes with_broken_cross_references(Bytes pdf) {
  std::string s(pdf.begin(), pdf.end());
  const std::size_t table = s.rfind("xref\n");
  for (std::size_t at = s.find(" 00000 n", table); at != std::string::npos; at = s.find(" 00000 n", at + 1))
    s.replace(at - 10, 10, "0000000777");
  return Bytes(s.begin(), s.end());
}

// `length` is the text given for the image stream's length, so it can be a wrong number or a
// reference such as 99 0 R. The JPEG data itself is left whole.
Bytes with_lying_lengths(const Scratch& scratch, const std::string& length) {
  RawPdf pdf;
  add_image_page(pdf, pdf.add_stream(kImageEntries, scan_jpeg(scratch, {3000, 3000, false, 92, 61}), &length));
  return pdf.bytes();
}

Bytes deeply_nested() {
  RawPdf pdf;
  // 200000 arrays inside one another: a parser that recurses once per level without a limit would
  // run out of stack.
  pdf.add_page("BT ET", "<< /Deep " + std::string(200000, '[') + std::string(200000, ']') + " >>");
  return pdf.bytes();
}

Bytes with_absurd_image_size() {
  RawPdf pdf;
  // 4294967295 is 2^32 - 1. Width times height still fits in 64 bits, but times three colour
  // components it does not, so a size computed without an overflow check would wrap.
  add_image_page(pdf, pdf.add_stream("/Type /XObject /Subtype /Image /Width 4294967295 /Height 4294967295 "
                                     "/BitsPerComponent 8 /ColorSpace /DeviceRGB /Filter /DCTDecode",
                                     padded_jpeg(0)));
  return pdf.bytes();
}

struct HostileCase {
  std::string name;
  Bytes pdf;
};

std::vector<HostileCase> hostile_cases(const Scratch& scratch) {
  const Bytes scan = scanned_page(scratch);
  // The fixed seed gives the same noise in every run, so a failure can be repeated.
  std::mt19937 random(7);
  Bytes noise(100000);
  for (auto& b : noise) b = std::uint8_t(random());
  return {
      {"empty", {}},
      {"random bytes", noise},
      {"header only", text("%PDF-1.7\n")},
      {"cut in half", Bytes(scan.begin(), scan.begin() + long(scan.size() / 2))},
      {"broken cross-references", with_broken_cross_references(scan)},
      {"stream length far too short", with_lying_lengths(scratch, "10")},
      {"stream length far too long", with_lying_lengths(scratch, "999999999999")},
      {"stream length an object that is missing", with_lying_lengths(scratch, "99 0 R")},
      {"object stream bomb", object_stream_bomb()},
      {"cross-reference stream bomb", xref_stream_bomb()},
      {"content stream bomb", content_stream_bomb()},
      {"deeply nested arrays", deeply_nested()},
      {"absurd image size", with_absurd_image_size()},
  };
}

TEST(HostilePdf, EveryStepEndsCleanlyAndLeavesTheBytesAlone) {
  Scratch scratch;
  for (const auto& c : hostile_cases(scratch)) {
    SCOPED_TRACE(c.name);
    // The three steps below share these bytes, while c.pdf stays aside as the reference they are
    // compared with at the end.
    const auto pdf = shared(c.pdf);

    // Either outcome is accepted for each case. An error, though, must begin with one of the known
    // texts, so that no raw library message reaches the caller without its context.
    auto scan = scan_pdf_text(*pdf);
    if (!scan) {
      EXPECT_TRUE(scan.error().starts_with("Failed to open PDF: ") ||
                  scan.error().starts_with("Failed to read page count: ") ||
                  scan.error().starts_with("Failed to extract text from page "))
          << scan.error();
    }

    auto inspection = inspect_large_images(pdf, nullptr);
    if (!inspection) {
      EXPECT_TRUE(inspection.error().starts_with("Unable to inspect PDF: ")) << inspection.error();
    }

    std::vector<std::string> told;
    OptimizationHooks hooks;
    hooks.show_failure = [&](const std::string&, const std::string& message) { told.push_back(message); };
    const auto result = optimize_pdf_for_import_blocking(pdf, hooks);
    // A failure must be told exactly once, neither silently dropped nor repeated.
    if (result.failure) {
      EXPECT_EQ(told.size(), 1u);
    }
    if (result.rewritten) {
      const ToolRun check = qpdf_check(scratch, *result.rewritten);
      EXPECT_NE(check.status, 2) << check.output;  // 0 clean, 3 warnings; 2 is an error
    }
    EXPECT_EQ(*pdf, c.pdf) << "the input changed";
  }
}

TEST(HostilePdf, StructureThatExpandsBeyondReasonIsRefused) {
  auto objects = inspect_large_images(shared(object_stream_bomb()), nullptr);
  ASSERT_FALSE(objects);
  // The bomb's stream is object 5, the number just before its placeholder 6. Its 200 MiB lie well
  // beyond the limit of 64 MiB.
  EXPECT_EQ(objects.error(), "Unable to inspect PDF: object stream 5 expands beyond 64 MiB");
  auto cross_references = inspect_large_images(shared(xref_stream_bomb()), nullptr);
  ASSERT_FALSE(cross_references);
  EXPECT_EQ(cross_references.error(), "Unable to inspect PDF: cross-reference data expands beyond 64 MiB");
}

}  // namespace
}  // namespace pdf_import
