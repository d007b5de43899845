#pragma once
// Fresh record ids for the transforms: random version-4 UUIDs in canonical
// text (36 characters, lower case), from one source per thread that tests
// can replace so that both halves draw the same ids.
#include <cstdint>
#include <functional>
#include <string>

namespace transforms {

std::string new_uuid_v4();

// Replaces the source of new_uuid_v4 on this thread while it lives.
class ScopedIdSource {
 public:
  explicit ScopedIdSource(std::function<std::string()> source);
  ~ScopedIdSource();
  ScopedIdSource(const ScopedIdSource&) = delete;
  ScopedIdSource& operator=(const ScopedIdSource&) = delete;

 private:
  std::function<std::string()> previous_;
};

// A repeatable source: "10000000-0000-4000-8000-" and a 12-digit hexadecimal
// count from `first`.
std::function<std::string()> counting_id_source(uint64_t first = 1);

}  // namespace transforms
