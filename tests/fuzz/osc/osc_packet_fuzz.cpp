// Hostile OSC datagrams: decoding ends in a packet or a decoding error,
// never in a crash, an allocation the bytes do not justify, or a deep
// recursion. What decodes is shown as log text (which must be valid UTF-8),
// encodes again byte for byte, and reads back equal. The same bytes as a
// cue's send string parse without harm.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "osc/osc_codec.hpp"
#include "osc/osc_text.hpp"
#include "osc/send_string.hpp"
#include "util/utf8.hpp"

namespace {

bool same_bits(const osc::Packet& a, const osc::Packet& b) {
  // NaN arguments never compare equal; the bytes say whether they are the same.
  return osc::encode_packet(a).value() == osc::encode_packet(b).value();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  auto packet = osc::decode_packet(bytes);
  if (packet) {
    auto encoded = osc::encode_packet(*packet);
    if (!encoded) std::abort();
    // Decoding accepts a message without type tags, which encodes with them.
    const bool bare_message = encoded->size() != size;
    if (!bare_message && !std::equal(encoded->begin(), encoded->end(), bytes.begin())) std::abort();
    auto back = osc::decode_packet(*encoded);
    if (!back || !same_bits(*back, *packet)) std::abort();
    for (const auto& message : osc::flatten(*packet)) {
      if (!util::is_valid_utf8(osc::format_osc_message(message))) std::abort();
    }
  }
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto parsed = osc::parse_osc_arguments(text);
  if (parsed) (void)osc::encode_message(*parsed);
  return 0;
}
