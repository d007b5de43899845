#pragma once
// Helpers shared by the CRDT tests.
#include <string>

#include "crdt/crdt.hpp"
#include "crdt/json.hpp"

namespace crdt_test {

inline std::string json(const crdt::Document& doc) { return crdt::to_json(doc).dump(); }

// Everything `from` has that `to` lacks.
inline void sync_one_way(crdt::Document& from, crdt::Document& to) {
  auto bytes = from.export_updates(to.oplog_version());
  ASSERT_TRUE(bytes.ok()) << bytes.error().message();
  auto status = to.import(*bytes);
  ASSERT_TRUE(status.ok()) << status.error().message();
}

inline void sync(crdt::Document& a, crdt::Document& b) {
  sync_one_way(a, b);
  sync_one_way(b, a);
}

}  // namespace crdt_test
