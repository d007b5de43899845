// Whatever a collaboration peer sends: binary frames and text messages fail
// cleanly, and whatever reads back is written again byte for byte (frames)
// or reads back the same (texts).
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <variant>

#include "crdt_backend/wire_protocol.hpp"

namespace {

using namespace crdt_backend;

Bytes encode(const CollaborationBinaryMessage& message) {
  if (const auto* pdf = std::get_if<PdfFrame>(&message)) return encode_pdf_frame(pdf->pdf);
  if (const auto* update = std::get_if<CrdtUpdateFrame>(&message)) {
    return encode_network_crdt_update_v2(update->kind, update->vv, update->update);
  }
  const auto& vv = std::get<VersionVectorFrame>(message);
  return encode_version_vector_frame(vv.kind, vv.vv);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Bytes bytes(data, data + size);
  if (auto frame = decode_collaboration_binary_message(bytes)) {
    if (encode(*frame) != bytes) std::abort();
  }
  auto text = parse_text_message(std::string_view(reinterpret_cast<const char*>(data), size));
  if (text) {
    auto again = parse_text_message(to_text(*text));
    if (!again || !(*again == *text)) std::abort();
  }
  return 0;
}
