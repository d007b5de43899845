#include "transforms/new_ids.hpp"

#include <array>
#include <chrono>
#include <cstdio>
#include <random>

#include "file_struct/uuid.hpp"

namespace transforms {
namespace {

thread_local std::function<std::string()> replaced_source;

// splitmix64 over a seed from the entropy device: ids only need to differ,
// not to be secret.
uint64_t mix(uint64_t& state) {
  uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

uint64_t initial_seed() {
  uint64_t seed = static_cast<uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
  seed ^= reinterpret_cast<uintptr_t>(&seed);
  try {
    std::random_device device;
    seed ^= (static_cast<uint64_t>(device()) << 32) ^ device();
  } catch (...) {
    // No entropy device: the clock and the stack address still differ per run.
  }
  return seed;
}

std::string random_uuid_v4() {
  thread_local uint64_t state = initial_seed();
  file_struct::Uuid uuid;
  for (size_t half = 0; half < 2; ++half) {
    const uint64_t bits = mix(state);
    for (size_t i = 0; i < 8; ++i) uuid.bytes[half * 8 + i] = static_cast<uint8_t>(bits >> (8 * i));
  }
  uuid.bytes[6] = static_cast<uint8_t>(0x40 | (uuid.bytes[6] & 0x0F));
  uuid.bytes[8] = static_cast<uint8_t>(0x80 | (uuid.bytes[8] & 0x3F));
  return uuid.to_string();
}

}  // namespace

std::string new_uuid_v4() { return replaced_source ? replaced_source() : random_uuid_v4(); }

ScopedIdSource::ScopedIdSource(std::function<std::string()> source) : previous_(std::move(replaced_source)) {
  replaced_source = std::move(source);
}

ScopedIdSource::~ScopedIdSource() { replaced_source = std::move(previous_); }

std::function<std::string()> counting_id_source(uint64_t first) {
  return [next = first]() mutable {
    std::array<char, 13> digits{};
    std::snprintf(digits.data(), digits.size(), "%012llx", static_cast<unsigned long long>(next++ & 0xFFFFFFFFFFFFull));
    return "10000000-0000-4000-8000-" + std::string(digits.data());
  };
}

}  // namespace transforms
