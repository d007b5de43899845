// Import of arbitrary bytes, into an empty document (where a snapshot sets
// up the state from its state section) and into one with content (where
// every change is replayed): each must fail cleanly or leave a document
// that exports and reads back to the same value. The first byte picks
// whether the checksum is repaired first, so that the fuzzer reaches the
// decoder.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "crdt/crdt.hpp"

namespace {
void fix_checksum(std::vector<std::uint8_t>& b) {
  if (b.size() < 10) return;
  std::uint32_t c = 0xffffffffu;
  for (std::size_t i = 10; i < b.size(); ++i) {
    c ^= b[i];
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
  }
  c ^= 0xffffffffu;
  for (int i = 0; i < 4; ++i) b[6 + i] = static_cast<std::uint8_t>(c >> (8 * i));
}

void check_import(crdt::Document& doc, const std::vector<std::uint8_t>& bytes) {
  auto status = doc.import(bytes);
  if (!status.ok()) return;
  (void)doc.get_list("cues").push(std::int64_t{2});  // local edits on top of whatever came in
  doc.commit();
  const std::string json = doc.to_json_text();
  crdt::Document again(2);
  if (!again.import(*doc.export_snapshot()).ok() || again.to_json_text() != json) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::vector<std::uint8_t> bytes(data + 1, data + size);
  if (data[0] & 1) fix_checksum(bytes);
  crdt::Document empty(1);
  check_import(empty, bytes);
  crdt::Document busy(1);
  (void)busy.get_map("m").set("k", std::int64_t{1});
  busy.commit();
  check_import(busy, bytes);
  return 0;
}
