/*
 * Builds version-7 UUID texts for new_uuid, which asks the thread's replacement source if one is
 * set and its generator otherwise. The generator picks time, counter and random bits, and
 * format_uuid_v7 packs them into text. Generator and replacement are both thread-local, so calls
 * need no lock, but drawing order holds only within one thread.
 */
#include "file_struct/migrations/uuid_v7.hpp"

#include <chrono>

#include "util/random_bits.hpp"

namespace file_struct::id_migration {
namespace {

thread_local std::function<std::string()> replaced_source;

struct Generator {
  uint64_t state = util::entropy_seed();
  uint64_t last_millis = 0;
  uint16_t sequence = 0;

  std::string next() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    uint64_t millis = static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
    if (millis <= last_millis) {
      // Same millisecond (or the clock went back): count on, and borrow the
      // next millisecond when the 12-bit counter is used up.
      millis = last_millis;
      // At 0xFFF the increment gives 0x1000, which no longer fits 12 bits, so the counter restarts
      // at 0 one millisecond later.
      if (++sequence > 0xFFF) {
        ++millis;
        sequence = 0;
      }
    } else {
      sequence = static_cast<uint16_t>(util::splitmix64(state) & 0x3FF);  // leaves room to count
    }
    // Keeps a borrowed millisecond too, so later calls count on from it until the clock has passed
    // it.
    last_millis = millis;
    return format_uuid_v7(millis, sequence, util::splitmix64(state));
  }
};

thread_local Generator generator;

}  // namespace

std::string format_uuid_v7(uint64_t unix_millis, uint16_t sequence, uint64_t random_bits) {
  uint8_t bytes[16];
  for (int i = 0; i < 6; ++i) bytes[i] = static_cast<uint8_t>(unix_millis >> (40 - 8 * i));
  bytes[6] = static_cast<uint8_t>(0x70 | ((sequence >> 8) & 0x0F));
  bytes[7] = static_cast<uint8_t>(sequence);
  // The top two bits become the variant 10, so bits 62 and 63 of random_bits are dropped.
  bytes[8] = static_cast<uint8_t>(0x80 | ((random_bits >> 56) & 0x3F));
  for (int i = 9; i < 16; ++i) bytes[i] = static_cast<uint8_t>(random_bits >> (8 * (15 - i)));
  static constexpr char hex[] = "0123456789abcdef";
  std::string out;
  out.reserve(36);
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    out += hex[bytes[i] >> 4];
    out += hex[bytes[i] & 15];
  }
  return out;
}

std::string new_uuid() {
  if (replaced_source) return replaced_source();
  return generator.next();
}

// Keeping the previous source lets scopes nest, provided they end in reverse order.
ScopedUuidSource::ScopedUuidSource(std::function<std::string()> source) : previous_(std::move(replaced_source)) {
  replaced_source = std::move(source);
}

ScopedUuidSource::~ScopedUuidSource() { replaced_source = std::move(previous_); }

std::function<std::string()> counting_uuid_source(uint64_t first) {
  return [next = first]() mutable {
    const uint64_t n = next++;
    // The two bits the formatter drops from n go into the sequence, so different counts give
    // different texts.
    return format_uuid_v7(0x0190'0000'0000ull, static_cast<uint16_t>(n >> 62), n);
  };
}

}  // namespace file_struct::id_migration
