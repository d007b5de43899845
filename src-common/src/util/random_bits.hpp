#pragma once
// Random bits for fresh ids: a splitmix64 sequence from a seed that differs
// per run. Enough for ids that only need to differ, not to be secret.
#include <cstdint>

namespace util {

// The next 64 bits of the sequence whose state is `state`.
uint64_t splitmix64(uint64_t& state);

// A seed from the entropy device, mixed with the clock and a stack address
// (which still differ per run when there is no entropy device).
uint64_t entropy_seed();

}  // namespace util
