// Version-vector decoding: arbitrary bytes fail cleanly, and whatever decodes
// encodes to bytes that decode to the same vector.
#include <cstdint>
#include <cstdlib>

#include "crdt/version_vector.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto vv = crdt::VersionVector::decode(std::span(data, size));
  if (!vv.ok()) return 0;
  auto again = crdt::VersionVector::decode(vv->encode());
  if (!again.ok() || !(*again == *vv)) std::abort();
  (void)vv->compare(*again);
  return 0;
}
