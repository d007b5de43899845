#pragma once
// The shape the PDF job registries share: entries by id behind one lock,
// created on first use, and a counter that numbers the ids it makes.
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace pdf_import {

template <class Entry>
struct JobRegistry {
  std::mutex lock;
  std::map<std::string, Entry> entries;
  std::uint64_t next_number = 0;

  // Under the lock: prefix followed by the next number, from 0.
  std::string new_id(std::string_view prefix) { return std::string(prefix) + std::to_string(next_number++); }
};

}  // namespace pdf_import
