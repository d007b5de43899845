// Which images count as oversized page scans: sizes just under and over each
// threshold, the dictionaries that rule an image out, images that are not
// image objects, one image shared by several pages, and cancelling.
#include "pdf_import/large_images.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "pdf_fixtures.hpp"

namespace pdf_import {
namespace {

using namespace pdf_fixtures;

// One image and the verdict expected for it. The name is also the key by which the selection test
// matches results, so it must be unique.
struct ImageCase {
  const char* name;
  std::uint32_t width;
  std::uint32_t height;
  std::size_t length;  // of the stream; a 16 x 16 JPEG padded to it
  std::string extra;   // entries replacing or joining the usual ones
  bool selected;
};

// A filter or colour space in extra takes the place of the usual one. Other keys, such as /Width
// or /Subtype, are then written twice and count on the later entry winning, which is why extra
// goes last.
std::string dictionary(const ImageCase& c) {
  std::string entries = fmt::format("/Type /XObject /Subtype /Image /Width {} /Height {} /BitsPerComponent 8 ",
                                    c.width, c.height);
  const bool own_filter = c.extra.find("/Filter") != std::string::npos;
  const bool own_space = c.extra.find("/ColorSpace") != std::string::npos;
  if (!own_filter) entries += "/Filter /DCTDecode ";
  if (!own_space) entries += "/ColorSpace /DeviceRGB ";
  return entries + c.extra;
}

const std::vector<ImageCase>& image_cases() {
  // 4000 x 3750 is exactly 15,000,000 pixels and is enough with a short stream; one row less is
  // 14,996,000 and is not. Below that an image needs both 8,000,000 pixels and 750,000 bytes, so
  // 2000 x 3999, at 7,998,000, stays out even with 2,000,000 bytes. From the grey case on,
  // 16,000,000 pixels settle the size, so that extra alone decides.
  static const std::vector<ImageCase> cases{
      {"fifteen million pixels, short stream", 4000, 3750, 1000, "", true},
      {"one pixel under fifteen million, short stream", 4000, 3749, 1000, "", false},
      {"nine million pixels, 750000 bytes", 3000, 3000, 750000, "", true},
      {"nine million pixels, 749999 bytes", 3000, 3000, 749999, "", false},
      {"eight million pixels, 750000 bytes", 2000, 4000, 750000, "", true},
      {"just under eight million pixels", 2000, 3999, 2000000, "", false},
      {"grey", 4000, 4000, 1000, "/ColorSpace /DeviceGray", true},
      {"CMYK", 4000, 4000, 1000, "/ColorSpace /DeviceCMYK", false},
      {"ICC based", 4000, 4000, 1000, "/ColorSpace [/ICCBased 3 0 R]", false},
      {"filter as an array", 4000, 4000, 1000, "/Filter [/DCTDecode]", false},
      {"Flate", 4000, 4000, 1000, "/Filter /FlateDecode", false},
      {"soft mask", 4000, 4000, 1000, "/SMask 3 0 R", false},
      {"mask", 4000, 4000, 1000, "/Mask [0 10 0 10 0 10]", false},
      {"decode array", 4000, 4000, 1000, "/Decode [1 0 1 0 1 0]", false},
      {"width not an integer", 4000, 4000, 1000, "/Width 4000.5", false},
      {"negative height", 4000, 4000, 1000, "/Height -4000", false},
      {"form, not image", 4000, 4000, 1000, "/Subtype /Form", false},
  };
  return cases;
}

// One page per case, each with its own image object, and a one-pixel grey
// image as object 3 for the cases that point at one.
struct Fixture {
  Bytes pdf;
  std::map<int, std::string> names;  // image object -> case name
};

Fixture selection_fixture() {
  Fixture fixture;
  RawPdf pdf;
  const std::string tiny = "\xff";
  const int small = pdf.add_stream("/Type /XObject /Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 "
                                   "/ColorSpace /DeviceGray",
                                   Bytes(tiny.begin(), tiny.end()));
  // Some cases write the reference 3 0 R literally. RawPdf starts with two objects, so this stream
  // must be the first one added.
  EXPECT_EQ(small, 3);
  for (const auto& c : image_cases()) {
    // Later entries of a dictionary written twice are what readers keep.
    const int image = pdf.add_stream(dictionary(c), padded_jpeg(c.length, c.extra.find("Gray") != std::string::npos));
    // A page adds two objects after its image, so image numbers rise in the order of the cases: 4,
    // 7, 10 and so on.
    add_image_page(pdf, image);
    fixture.names[image] = c.name;
  }
  fixture.pdf = pdf.bytes();
  return fixture;
}

TEST(LargeImages, SelectsByTheSizeRulesAndTheDictionary) {
  const Fixture fixture = selection_fixture();
  auto inspection = inspect_large_images(shared(fixture.pdf), nullptr);
  ASSERT_TRUE(inspection) << inspection.error();
  std::set<std::string> selected;
  // at() throws for an object that is no case image, so selecting the one-pixel image would fail
  // the test too.
  for (const auto& image : inspection->images) selected.insert(fixture.names.at(int(image.object)));
  // Checked for every case, so an image wrongly selected shows up as well as one that is missed.
  for (const auto& c : image_cases()) EXPECT_EQ(selected.count(c.name) == 1, c.selected) << c.name;
}

TEST(LargeImages, ReportsObjectIdsAndDictionarySizesInObjectOrder) {
  const Fixture fixture = selection_fixture();
  auto inspection = inspect_large_images(shared(fixture.pdf), nullptr);
  ASSERT_TRUE(inspection) << inspection.error();
  ASSERT_FALSE(inspection->images.empty());
  // Strictly rising numbers also rule out that an object is reported twice.
  for (std::size_t i = 1; i < inspection->images.size(); ++i)
    EXPECT_LT(inspection->images[i - 1].object, inspection->images[i].object);
  const LargeImage& first = inspection->images.front();
  EXPECT_EQ(fixture.names.at(int(first.object)), "fifteen million pixels, short stream");
  // The size reported is the dictionary's 4000 x 3750; the JPEG in the stream is only 16 x 16.
  EXPECT_EQ(first, (LargeImage{first.object, 0, 4000, 3750}));
}

TEST(LargeImages, DataThatIsNoJpegIsNotSelected) {
  RawPdf pdf;
  // With 900,000 bytes and 16,000,000 pixels the image passes both size rules, so nothing but its
  // data can rule it out.
  const std::string noise(900000, 'x');
  add_image_page(pdf, pdf.add_stream("/Type /XObject /Subtype /Image /Width 4000 /Height 4000 /BitsPerComponent 8 "
                                     "/ColorSpace /DeviceRGB /Filter /DCTDecode",
                                     Bytes(noise.begin(), noise.end())));
  auto inspection = inspect_large_images(shared(pdf.bytes()), nullptr);
  ASSERT_TRUE(inspection) << inspection.error();
  EXPECT_TRUE(inspection->images.empty());
}

TEST(LargeImages, AnImageSharedByPagesIsOneObject) {
  RawPdf pdf;
  // The stream is added once and the three pages refer to the same number, so a visit that goes
  // page by page meets it three times. dictionary() reads only the width, the height and extra.
  const int image = pdf.add_stream(dictionary({"shared", 4000, 4000, 1000, "", true}), padded_jpeg(1000));
  for (int page = 0; page < 3; ++page) add_image_page(pdf, image);
  auto inspection = inspect_large_images(shared(pdf.bytes()), nullptr);
  ASSERT_TRUE(inspection) << inspection.error();
  ASSERT_EQ(inspection->images.size(), 1u);
  EXPECT_EQ(inspection->images[0].object, std::uint32_t(image));
}

TEST(LargeImages, InlineImagesAreNotImageObjects) {
  RawPdf pdf;
  // Length and pixel count would be enough for an image object, so the empty result comes from the
  // image being written inside the page content.
  const Bytes jpeg = padded_jpeg(800000);
  std::string content = "q 612 0 0 792 0 0 cm BI /W 4000 /H 4000 /BPC 8 /CS /RGB /F /DCT ID ";
  content.append(jpeg.begin(), jpeg.end());
  content += "\nEI Q";
  pdf.add_page(content, "<< >>");
  auto inspection = inspect_large_images(shared(pdf.bytes()), nullptr);
  ASSERT_TRUE(inspection) << inspection.error();
  EXPECT_TRUE(inspection->images.empty());
}

TEST(LargeImages, ASetFlagEndsTheVisitWithNoImages) {
  const Fixture fixture = selection_fixture();
  CancelFlag cancelled{true};
  auto inspection = inspect_large_images(shared(fixture.pdf), &cancelled);
  // A cancelled visit is a success with an empty list, just like a PDF without large images, so a
  // caller has to look at the flag to tell the two apart.
  ASSERT_TRUE(inspection) << inspection.error();
  EXPECT_TRUE(inspection->images.empty());
}

TEST(LargeImages, AnImg2pdfScanIsSelectedPageByPage) {
  Scratch scratch;
  // The seeds differ because scan_jpeg names its files by them. 3000 x 5000 is exactly 15,000,000
  // pixels and qualifies whatever its stream length; 1000 x 1000 is far below the smallest size.
  const Bytes pdf = img2pdf(scratch, {scan_jpeg(scratch, {4000, 4000, false, 90, 1}),
                                      scan_jpeg(scratch, {1000, 1000, false, 90, 2}),
                                      scan_jpeg(scratch, {3000, 5000, true, 90, 3})});
  auto inspection = inspect_large_images(shared(pdf), nullptr);
  ASSERT_TRUE(inspection) << inspection.error();
  std::set<std::pair<std::uint32_t, std::uint32_t>> sizes;
  for (const auto& image : inspection->images) sizes.insert({image.width, image.height});
  EXPECT_EQ(sizes, (std::set<std::pair<std::uint32_t, std::uint32_t>>{{4000, 4000}, {3000, 5000}}));
}

TEST(LargeImages, WhatDoesNotParseIsAnError) {
  // The header line is a proper one, but no object, cross-reference table or trailer follows it.
  const std::string text = "%PDF-1.7\nthis is not a PDF";
  auto inspection = inspect_large_images(shared(Bytes(text.begin(), text.end())), nullptr);
  ASSERT_FALSE(inspection);
  EXPECT_TRUE(inspection.error().starts_with("Unable to inspect PDF: ")) << inspection.error();
}

}  // namespace
}  // namespace pdf_import
