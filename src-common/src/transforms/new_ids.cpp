/*
 * Draws record ids from a per-thread source: random version-4 UUIDs unless a ScopedIdSource has
 * put another function in place.
 */
#include "transforms/new_ids.hpp"

#include <array>
#include <cstdio>

#include "file_struct/uuid.hpp"
#include "util/random_bits.hpp"

namespace transforms {
namespace {

thread_local std::function<std::string()> replaced_source;

std::string random_uuid_v4() {
  thread_local uint64_t state = util::entropy_seed();
  file_struct::Uuid uuid;
  for (size_t half = 0; half < 2; ++half) {
    const uint64_t bits = util::splitmix64(state);
    for (size_t i = 0; i < 8; ++i) uuid.bytes[half * 8 + i] = static_cast<uint8_t>(bits >> (8 * i));
  }
  // The high four bits hold the version, 4, and the top two bits of byte 8 the variant, so a byte
  // 0xAB here becomes 0x4B.
  uuid.bytes[6] = static_cast<uint8_t>(0x40 | (uuid.bytes[6] & 0x0F));
  uuid.bytes[8] = static_cast<uint8_t>(0x80 | (uuid.bytes[8] & 0x3F));
  return uuid.to_string();
}

}  // namespace

std::string new_uuid_v4() { return replaced_source ? replaced_source() : random_uuid_v4(); }

// Nested scopes must end in reverse order, as each restores the source it found.
ScopedIdSource::ScopedIdSource(std::function<std::string()> source) : previous_(std::move(replaced_source)) {
  replaced_source = std::move(source);
}

ScopedIdSource::~ScopedIdSource() { replaced_source = std::move(previous_); }

std::function<std::string()> counting_id_source(uint64_t first) {
  return [next = first]() mutable {
    // Twelve digits and the terminating zero; the 48-bit mask keeps larger counts from needing a
    // thirteenth digit.
    std::array<char, 13> digits{};
    std::snprintf(digits.data(), digits.size(), "%012llx", static_cast<unsigned long long>(next++ & 0xFFFFFFFFFFFFull));
    return "10000000-0000-4000-8000-" + std::string(digits.data());
  };
}

}  // namespace transforms
