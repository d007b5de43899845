// Re-encoding page images: the baseline JPEG's exact layout and tables,
// decoding scaled down to a size, refusing images too large to decode, the
// size an image is fitted to and the box average.
#include "pdf_import/jpeg_codec.hpp"

#include <gtest/gtest.h>

#include "pdf_fixtures.hpp"
#include "pdf_import/image_downscale.hpp"

namespace pdf_import {
namespace {

using namespace pdf_fixtures;

// One marker segment as segments() cuts it out. The EOI entry it may add has an empty body, so
// look at the marker or the size before indexing into a body.
struct Segment {
  std::uint8_t marker;
  std::vector<std::uint8_t> body;  // without the length field
};

// The marker segments up to the start of the scan, then EOI when the data
// ends with it.
std::vector<Segment> segments(const std::vector<std::uint8_t>& jpeg) {
  std::vector<Segment> out;
  EXPECT_GE(jpeg.size(), 4u);
  EXPECT_EQ(jpeg[0], 0xff);
  EXPECT_EQ(jpeg[1], 0xd8);
  std::size_t at = 2;
  // A step needs four bytes: 0xff, the marker and the two length bytes. The length counts itself
  // but not the marker, so a segment of length 67 has its body from at + 4 up to at + 69, where
  // the next marker begins.
  while (at + 4 <= jpeg.size() && jpeg[at] == 0xff) {
    const std::uint8_t marker = jpeg[at + 1];
    const std::size_t length = std::size_t(jpeg[at + 2]) << 8 | jpeg[at + 3];
    out.push_back({marker, {jpeg.begin() + long(at + 4), jpeg.begin() + long(at + 2 + length)}});
    at += 2 + length;
    // Entropy-coded data follows the SOS header and has no length to step over, so the walk ends
    // here with the header kept.
    if (marker == 0xda) break;
  }
  // EOI carries no length field, so the loop could not read it; it is looked for at the very end
  // instead.
  if (jpeg.size() >= 2 && jpeg[jpeg.size() - 2] == 0xff && jpeg.back() == 0xd9) out.push_back({0xd9, {}});
  return out;
}

// Values rise by 3 along x and 5 along y and wrap at 256, and channels lie 40 apart so that a
// colour image is not grey. Pixel (2, 1) is 11, 51, 91.
Pixels gradient(std::uint32_t width, std::uint32_t height, std::uint32_t channels) {
  Pixels image{width, height, channels, {}};
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x)
      for (std::uint32_t c = 0; c < channels; ++c) image.data.push_back(std::uint8_t((x * 3 + y * 5 + c * 40) % 256));
  return image;
}

// The first row of each quantisation table, in natural order.
std::vector<std::vector<int>> first_rows(const Segment& dqt) {
  // A DQT segment stores its values in zigzag order, so the first row is scattered: the third
  // value of the row, for one, sits at position 5.
  static const int zigzag_of_first_row[8] = {0, 1, 5, 6, 14, 15, 27, 28};
  std::vector<std::vector<int>> rows;
  // A table takes 65 bytes, one for precision and id and 64 values. One segment may hold several
  // tables, so a body of 130 bytes gives two rows.
  for (std::size_t at = 0; at + 65 <= dqt.body.size(); at += 65) {
    EXPECT_EQ(dqt.body[at] >> 4, 0) << "8-bit precision";
    std::vector<int> row;
    for (int position : zigzag_of_first_row) row.push_back(dqt.body[at + 1 + std::size_t(position)]);
    rows.push_back(row);
  }
  return rows;
}

TEST(JpegCodec, AColourImageIsOneBaselineScanWithoutSubsampling) {
  auto jpeg = encode_baseline_jpeg(gradient(40, 24, 3), 72);
  ASSERT_TRUE(jpeg) << jpeg.error();
  const auto parts = segments(*jpeg);
  // APP0, quantisation tables, SOF0, Huffman tables, SOS, EOI (a kind of
  // segment may repeat): no EXIF or ICC segment and no restart interval.
  std::vector<std::uint8_t> kinds;
  std::vector<std::vector<int>> quantisation_rows;
  for (const auto& part : parts) {
    if (kinds.empty() || kinds.back() != part.marker) kinds.push_back(part.marker);
    // Rows are gathered over every DQT segment, so it does not matter whether the encoder puts
    // both tables into one segment or two.
    if (part.marker == 0xdb)
      for (auto& row : first_rows(part)) quantisation_rows.push_back(row);
  }
  EXPECT_EQ(kinds, (std::vector<std::uint8_t>{0xe0, 0xdb, 0xc0, 0xc4, 0xda, 0xd9}));

  const auto& app0 = parts[0].body;
  ASSERT_GE(app0.size(), 12u);
  // The explicit length 5 keeps the zero byte that ends the identifier; without it the expected
  // string would stop after four letters.
  EXPECT_EQ(std::string(app0.begin(), app0.begin() + 5), std::string("JFIF\0", 5));
  EXPECT_EQ(app0[7], 0) << "no density unit";
  EXPECT_EQ((app0[8] << 8 | app0[9]), 1);
  EXPECT_EQ((app0[10] << 8 | app0[11]), 1);

  // These are the JPEG standard's example tables scaled the libjpeg way for quality 72. The factor
  // is 200 - 2 * 72 = 56 percent, so luma 16 gives (16 * 56 + 50) / 100 = 9 and chroma 99 gives
  // 55.
  EXPECT_EQ(quantisation_rows,
            (std::vector<std::vector<int>>{{9, 6, 6, 9, 13, 22, 29, 34}, {10, 10, 13, 26, 55, 55, 55, 55}}));

  const auto& frame = std::find_if(parts.begin(), parts.end(), [](auto& p) { return p.marker == 0xc0; })->body;
  EXPECT_EQ(frame[0], 8);
  EXPECT_EQ((frame[1] << 8 | frame[2]), 24);
  EXPECT_EQ((frame[3] << 8 | frame[4]), 40);
  ASSERT_EQ(frame[5], 3);
  // A component takes three bytes: id, sampling and table number. 0x11 is a factor of one both
  // ways, so chroma keeps full resolution.
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(frame[6 + 3 * c + 1], 0x11) << "component " << c;
    EXPECT_EQ(frame[6 + 3 * c + 2], c == 0 ? 0 : 1) << "component " << c;
  }
}

TEST(JpegCodec, AGreyImageHasOneComponent) {
  auto jpeg = encode_baseline_jpeg(gradient(17, 9, 1), 72);
  ASSERT_TRUE(jpeg) << jpeg.error();
  const auto parts = segments(*jpeg);
  ASSERT_GE(parts.size(), 3u);
  // The fixed indexes count on the order APP0, one DQT, SOF0. Grey needs no chroma table, hence a
  // single row.
  EXPECT_EQ(first_rows(parts[1]).size(), 1u);
  EXPECT_EQ(parts[2].body[5], 1);
  auto header = read_jpeg_header(*jpeg);
  ASSERT_TRUE(header) << header.error();
  EXPECT_TRUE(header->grey);
  EXPECT_EQ(header->width, 17u);
}

TEST(JpegCodec, AnotherDecoderReadsTheResult) {
  Scratch scratch;
  auto jpeg = encode_baseline_jpeg(gradient(333, 201, 3), 72);
  ASSERT_TRUE(jpeg) << jpeg.error();
  write_file(scratch.file("out.jpg"), *jpeg);
  auto run = run_tool({"djpeg", "-pnm", "-outfile", scratch.file("out.ppm").string(), scratch.file("out.jpg").string()});
  ASSERT_EQ(run.status, 0) << run.output;
  const Bytes ppm = read_file(scratch.file("out.ppm"));
  EXPECT_EQ(std::string(ppm.begin(), ppm.begin() + 15), "P6\n333 201\n255\n");
}

TEST(JpegCodec, SizesOutsideTheFormatAreRefused) {
  for (auto size : {std::pair{0u, 10u}, std::pair{10u, 0u}, std::pair{65536u, 1u}}) {
    // The data has exactly the size the dimensions ask for, so a refusal can come only from the
    // dimensions. 65536 is one more than the 16-bit fields of the frame header can hold.
    Pixels image{size.first, size.second, 1, std::vector<std::uint8_t>(std::size_t{size.first} * size.second)};
    EXPECT_FALSE(encode_baseline_jpeg(image, 72)) << size.first << "x" << size.second;
  }
}

TEST(JpegCodec, DecodesAtTheSmallestScaleThatCoversTheTarget) {
  Scratch scratch;
  const Bytes jpeg = scan_jpeg(scratch, {2500, 3300, false, 85, 4});
  struct Case {
    std::uint32_t min_width, min_height, width, height;
  };
  // The decoder scales in eighths and both sides must cover the target. For 1212 x 1600, 4/8 gives
  // 1250 x 1650. For a width of 1300 that is too narrow, so 5/8 gives 1562.5 x 2062.5, rounded up.
  // 1/8 is the floor, even for 1 x 1.
  for (const Case& c : {Case{1212, 1600, 1250, 1650}, Case{2500, 3300, 2500, 3300}, Case{300, 400, 313, 413},
                        Case{1, 1, 313, 413}, Case{1300, 1, 1563, 2063}}) {
    auto pixels = decode_jpeg_covering(jpeg, c.min_width, c.min_height, std::size_t{512} << 20);
    ASSERT_TRUE(pixels) << pixels.error();
    EXPECT_EQ(pixels->width, c.width) << c.min_width;
    EXPECT_EQ(pixels->height, c.height) << c.min_height;
    EXPECT_EQ(pixels->channels, 3u);
    EXPECT_EQ(pixels->data.size(), std::size_t{c.width} * c.height * 3);
  }
}

TEST(JpegCodec, AnImageTooLargeToDecodeIsRefusedFromItsHeader) {
  Bytes jpeg = padded_jpeg(0);
  // Claim 40000 x 40000 pixels in the frame header.
  for (std::size_t at = 2; at + 9 < jpeg.size(); ++at) {
    // Past the marker come two length bytes and the precision, so the height is at + 5 and the
    // width at + 7, high byte first.
    if (jpeg[at] == 0xff && jpeg[at + 1] == 0xc0) {
      jpeg[at + 5] = 40000 >> 8;
      jpeg[at + 6] = 40000 & 0xff;
      jpeg[at + 7] = 40000 >> 8;
      jpeg[at + 8] = 40000 & 0xff;
      break;
    }
  }
  auto header = read_jpeg_header(jpeg);
  ASSERT_TRUE(header) << header.error();
  EXPECT_EQ(header->width, 40000u);
  // At 1/8 scale the pixels would take only 75 MB, so the refusal expected here goes by the full
  // size, 4.8 billion bytes in RGB.
  auto pixels = decode_jpeg_covering(jpeg, 1600, 1600, std::size_t{512} << 20);
  ASSERT_FALSE(pixels);
  EXPECT_EQ(pixels.error(), "a 40000x40000 image needs more than 512 MiB when decoded");
}

TEST(JpegCodec, BytesThatAreNoJpegGiveTheDecodersText) {
  const std::string text = "GIF89a";
  auto header = read_jpeg_header(Bytes(text.begin(), text.end()));
  ASSERT_FALSE(header);
  EXPECT_NE(header.error().find("Not a JPEG file"), std::string::npos) << header.error();
}

TEST(ImageDownscale, FitsWithinTheBoxKeepingTheAspect) {
  struct Case {
    std::uint32_t width, height;
    ImageSize fitted;
  };
  // The longer side becomes 1600 and the other follows, rounded: 4000 * 1600 / 6000 = 1066.7 gives
  // 1067. An image that already fits is not enlarged, and a side that would round to 0 (10 * 1600
  // / 100000 = 0.16) stays at 1.
  for (const Case& c : {Case{4000, 6000, {1067, 1600}}, Case{6000, 4000, {1600, 1067}}, Case{2500, 3300, {1212, 1600}},
                        Case{3200, 3200, {1600, 1600}}, Case{1000, 1600, {1000, 1600}}, Case{100000, 10, {1600, 1}}}) {
    EXPECT_EQ(fit_within(c.width, c.height, 1600), c.fitted) << c.width << "x" << c.height;
  }
}

TEST(ImageDownscale, EachTargetPixelIsTheMeanOfItsSources) {
  // 5 x 2 grey to 2 x 1: columns {0,1} and {2,3,4}.
  Pixels source{5, 2, 1, {10, 20, 30, 40, 50, 11, 21, 31, 41, 51}};
  // The left mean is (10 + 20 + 11 + 21) / 4 = 15.5 and the right one 243 / 6 = 40.5; halves round
  // up, to 16 and 41.
  const Pixels out = box_downscale(source, {2, 1});
  EXPECT_EQ(out.data, (std::vector<std::uint8_t>{16, 41}));
  // RGB keeps its channels apart.
  Pixels colour{2, 1, 3, {0, 100, 255, 10, 101, 255}};
  EXPECT_EQ(box_downscale(colour, {1, 1}).data, (std::vector<std::uint8_t>{5, 101, 255}));
}

}  // namespace
}  // namespace pdf_import
