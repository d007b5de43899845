#pragma once
// Fresh record ids for the migrations: version-7 (time-ordered) UUIDs in
// hyphenated lower-case text.
#include <cstdint>
#include <functional>
#include <string>

namespace file_struct::id_migration {

// A new version-7 UUID text: the current time in milliseconds, a counter
// that keeps ids of one millisecond in drawing order, and random bits.
std::string new_uuid();

// The version-7 text for a given time, sequence number and random bits; the
// fields are cut to their widths (48, 12 and 62 bits).
std::string format_uuid_v7(uint64_t unix_millis, uint16_t sequence, uint64_t random_bits);

// Replaces the source of new_uuid on this thread while it lives, so that
// tests get the same ids on every run.
class ScopedUuidSource {
 public:
  explicit ScopedUuidSource(std::function<std::string()> source);
  ~ScopedUuidSource();
  ScopedUuidSource(const ScopedUuidSource&) = delete;
  ScopedUuidSource& operator=(const ScopedUuidSource&) = delete;

 private:
  std::function<std::string()> previous_;
};

// A repeatable source for tests: version-7 texts at a fixed time whose
// sequence and random bits count up from `first`.
std::function<std::string()> counting_uuid_source(uint64_t first = 1);

}  // namespace file_struct::id_migration
