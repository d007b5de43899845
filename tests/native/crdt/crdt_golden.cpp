// Native half of the native <-> WebAssembly byte-identity check.
//   crdt_golden write DIR  writes a snapshot, an update, a version vector and
//                          the JSON text of a fixed document into DIR;
//   crdt_golden check DIR  redoes, natively, the edits the WebAssembly test
//                          made on that snapshot and compares its bytes with
//                          the ones the test wrote (wasm-*.bin).
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "crdt/crdt.hpp"

namespace {

using crdt::Bytes;

bool write_file(const std::string& path, const std::string& data) {
  std::ofstream f(path, std::ios::binary);
  f.write(data.data(), static_cast<std::streamsize>(data.size()));
  return static_cast<bool>(f);
}
bool write_file(const std::string& path, const Bytes& data) { return write_file(path, std::string(data.begin(), data.end())); }

bool read_file(const std::string& path, Bytes& out) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  out.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  return true;
}

// Two peers edit concurrently, merge, then one deletes: every op kind and
// value kind, and text that needs escaping.
crdt::Document build() {
  crdt::Document a(0x1111), b(0x2222222222ull);
  auto cues = a.get_list("cues");
  auto cue = *cues.insert_map(0);
  (void)cue.set("id", std::string("c-1"));
  (void)cue.set("cueNumber", std::string("1.5 \"quoted\" \u00e9\u00e8 \U0001F3AD"));
  (void)cue.set("pageNumber", std::int64_t{3});
  (void)cue.set("x", 300.0);
  (void)cue.set("y", -12.25);
  (void)cue.set("cueDestination", crdt::Scalar{});
  (void)cue.set("flag", true);
  (void)(*cue.set_list("cueExtensions")).push(std::string("flag"));
  a.create_map("userSettingsByUsername");
  (void)a.get_map("root").set("defaultUsername", crdt::Scalar{});
  a.commit();
  (void)b.import(*a.export_snapshot());
  (void)b.get_list("cues").push(std::int64_t{-9007199254740991});
  (void)a.get_list("cues").push(std::string("from a"));
  (void)std::get<crdt::Map>(*b.get_list("cues").get(0)).set("x", 301.5);
  a.commit();
  b.commit();
  (void)a.import(*b.export_updates(a.oplog_version()));
  (void)a.get_list("cues").erase(1, 1);
  (void)a.get_map("legacy").set("gone", std::int64_t{1});
  a.commit();
  (void)a.delete_root("legacy", crdt::ContainerKind::Map);
  a.commit();
  return a;
}

// The edits the WebAssembly test makes on the golden snapshot, as peer 0x3333.
void edit_like_the_wasm_test(crdt::Document& doc) {
  doc.set_peer_id(0x3333);
  (void)doc.get_map("root").set("defaultUsername", std::string("anna"));
  (void)doc.get_list("cues").insert(0, 2.5);
  (void)doc.get_map("settings").set_list("timers");
  doc.commit();
}

int write(const std::string& dir) {
  crdt::Document doc = build();
  crdt::VersionVector half;
  half.set(0x1111, 1);
  bool ok = write_file(dir + "/snapshot.bin", *doc.export_snapshot()) &&
            write_file(dir + "/update.bin", *doc.export_updates(half)) &&
            write_file(dir + "/vv.bin", doc.oplog_version().encode()) && write_file(dir + "/json.txt", doc.to_json_text());
  if (!ok) {
    std::cerr << "cannot write into " << dir << "\n";
    return 1;
  }
  // The bytes must read back to the same document natively too.
  crdt::Document again(1);
  if (!again.import(*doc.export_snapshot()).ok() || again.to_json_text() != doc.to_json_text()) {
    std::cerr << "snapshot does not read back\n";
    return 1;
  }
  return 0;
}

int check(const std::string& dir) {
  Bytes snapshot, wasm_snapshot, wasm_update;
  if (!read_file(dir + "/snapshot.bin", snapshot) || !read_file(dir + "/wasm-snapshot.bin", wasm_snapshot) ||
      !read_file(dir + "/wasm-update.bin", wasm_update)) {
    std::cerr << "missing input files in " << dir << "\n";
    return 1;
  }
  crdt::Document doc(0x3333);
  if (!doc.import(snapshot).ok()) return 1;
  const auto before = doc.oplog_version();
  edit_like_the_wasm_test(doc);
  int failures = 0;
  if (*doc.export_snapshot() != wasm_snapshot) {
    std::cerr << "snapshot differs from the WebAssembly one\n";
    ++failures;
  }
  if (*doc.export_updates(before) != wasm_update) {
    std::cerr << "update differs from the WebAssembly one\n";
    ++failures;
  }
  crdt::Document reader(1);
  if (!reader.import(wasm_snapshot).ok() || reader.to_json_text() != doc.to_json_text()) {
    std::cerr << "WebAssembly snapshot does not read back natively\n";
    ++failures;
  }
  return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: crdt_golden write|check DIR\n";
    return 2;
  }
  const std::string mode = argv[1];
  if (mode == "write") return write(argv[2]);
  if (mode == "check") return check(argv[2]);
  std::cerr << "unknown mode " << mode << "\n";
  return 2;
}
