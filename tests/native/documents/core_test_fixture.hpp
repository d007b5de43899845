#pragma once
// A test of the real core with shows open as documents, the labels of the
// windows such tests use, and what those windows heard.
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "document_core_support.hpp"

namespace document_test {

inline constexpr const char* kScript1 = "Document:1-Pdf";
inline constexpr const char* kWidgets1 = "Document:1-Widgets";
inline constexpr const char* kScript2 = "Document:2-Pdf";
inline constexpr const char* kWelcome = "Welcome";

struct CoreTest : ::testing::Test {
  Core core;

  // Writes a show file per name and opens them as documents 1, 2, ...
  void open_shows(std::initializer_list<const char*> names) {
    std::int32_t number = 0;
    for (const char* name : names) ASSERT_EQ(core.open(core.write_show(name)), ++number) << name;
  }
  // Each of `windows` listens for each of `heard_events`.
  void listen(std::initializer_list<const char*> windows, std::initializer_list<events::AppEvent> heard_events) {
    for (const char* window : windows) {
      for (auto event : heard_events) core.listen(window, event);
    }
  }
  // The payloads of `event` that reached `window`.
  std::vector<Json> heard(const char* window, const char* event) const {
    std::vector<Json> payloads;
    for (const auto& delivered : core.events_for(window, event)) payloads.push_back(delivered.payload);
    return payloads;
  }
};

}  // namespace document_test
