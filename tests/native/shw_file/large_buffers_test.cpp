// A large script PDF is decoded in parts on several threads: the bytes and
// every error text must be those of decoding it in one piece, wherever the
// parts meet and whatever the padding.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shw_file/large_buffers.hpp"
#include "util/base64.hpp"

namespace shw_file {
namespace {

// Large enough to be split: the parts' seams fall at sizes that are no
// multiple of the thread count.
constexpr std::size_t kSplitSize = (std::size_t{9} << 20) + 1;

std::vector<std::uint8_t> patterned(std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 13);
  return bytes;
}

TEST(DecodePdfBase64, GivesTheSameBytesAsOnePieceForEveryPadding) {
  for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{5}, kSplitSize, kSplitSize + 1, kSplitSize + 2}) {
    SCOPED_TRACE(size);
    const auto bytes = patterned(size);
    const std::string text = util::base64_encode(bytes);
    auto decoded = decode_pdf_base64(text);
    ASSERT_TRUE(decoded.has_value()) << decoded.error();
    EXPECT_EQ(*decoded, bytes);
  }
}

TEST(DecodePdfBase64, FaultsAnywhereGiveTheTextsOfOnePiece) {
  const std::string good = util::base64_encode(patterned(kSplitSize));
  struct Case {
    const char* what;
    std::string text;
  };
  std::vector<Case> cases;
  const auto with = [&](std::size_t at, char symbol) {
    std::string text = good;
    text[at] = symbol;
    return text;
  };
  cases.push_back({"a bad symbol in the first part", with(17, '*')});
  cases.push_back({"a bad symbol in the last part", with(good.size() - 9, '#')});
  cases.push_back({"padding inside the text", with(good.size() / 2, '=')});
  cases.push_back({"a bad symbol in the last quantum", with(good.size() - 3, '!')});
  cases.push_back({"a length that is no multiple of 4", good + "A"});
  cases.push_back({"padding missing", good.substr(0, good.size() - 1) + "AA"});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto expected = util::base64_decode(c.text);
    ASSERT_FALSE(expected.has_value());
    const auto decoded = decode_pdf_base64(c.text);
    ASSERT_FALSE(decoded.has_value());
    EXPECT_EQ(decoded.error(), expected.error());
  }
}

TEST(ProvidePages, LeavesTheBufferAsItWasAndUsable) {
  std::vector<std::uint8_t> buffer(kSplitSize, 0x5a);
  provide_pages(buffer.data() + 3, buffer.size() - 3);
  for (std::size_t i = 0; i < buffer.size(); i += 4093) ASSERT_EQ(buffer[i], 0x5a) << i;
}

}  // namespace
}  // namespace shw_file
