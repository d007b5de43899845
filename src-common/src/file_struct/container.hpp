#pragma once
// The show-file container of the current schema, the OSC server settings it
// carries, and the schema versions of show files.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "file_struct/json_io/enumeration.hpp"
#include "file_struct/show_file.hpp"
#include "util/expected.hpp"

namespace file_struct {

// An IPv4 address and port, written "127.0.0.1:8006".
struct SocketAddressV4 {
  std::array<uint8_t, 4> address{127, 0, 0, 1};
  uint16_t port = 8006;
  bool operator==(const SocketAddressV4&) const = default;

  std::string to_string() const;
  // Four dotted decimal numbers, a colon and a decimal port; nothing else.
  static std::optional<SocketAddressV4> parse(std::string_view text);
};
const json_io::Custom<SocketAddressV4>& describe(json_io::Type<SocketAddressV4>);

// Whether the show's OSC server was on when the show was saved.
enum class OscServerActiveState : uint8_t { Enabled, Disabled };
const json_io::UnitEnum<OscServerActiveState>& describe(json_io::Type<OscServerActiveState>);

struct Networking {
  SocketAddressV4 osc_server_socket;
  OscServerActiveState osc_server_state = OscServerActiveState::Disabled;
  bool operator==(const Networking&) const = default;
};
const json_io::Record<Networking>& describe(json_io::Type<Networking>);

// The value-initialised settings, 127.0.0.1:8006 and Disabled, are those of a
// file that has none.
struct BackendData {
  Networking networking;
  bool operator==(const BackendData&) const = default;
};
const json_io::Record<BackendData>& describe(json_io::Type<BackendData>);

// Newest first; V0_13_0 is the current schema.
enum class FileSchemaVersion : uint8_t {
  V0_13_0,
  V0_12_4,
  V0_12_2,
  V0_12_1,
  V0_12_0,
  V0_11_0,
  V0_10_3,
  V0_10_2,
  V0_10_1,
  V0_10_0,
  V0_9_6,
  V0_9_5,
  V0_9_4,
  V0_9_3,
  V0_9_2,
  V0_8_5,
  V0_8_3,
  V0_7_5,
  V0_7_1,
};
const json_io::UnitEnum<FileSchemaVersion>& describe(json_io::Type<FileSchemaVersion>);

std::string_view to_string(FileSchemaVersion version);
// Exactly one of the names, case included; otherwise
// "Unknown schema version: " and the text.
util::Expected<FileSchemaVersion, std::string> file_schema_version_from_str(std::string_view text);
// "V0_13_0" -> "0.13.0": drops one leading "V" and turns "_" into ".".
std::string format_schema_version(std::string_view text);

// The container as the file holds it.
struct EncodedShwFile {
  ShowFile show_file;
  std::string pdf;  // base64
  BackendData backend_data;
  std::string app_version;
  FileSchemaVersion schema_version = FileSchemaVersion::V0_13_0;
  bool operator==(const EncodedShwFile&) const = default;
};
const json_io::Record<EncodedShwFile>& describe(json_io::Type<EncodedShwFile>);

// What reading a show file gives and writing one takes.
struct ShwFile {
  ShowFile show_file;
  std::vector<uint8_t> pdf_bytes;
  BackendData backend_data;
  // Read: the version the file had before it was lifted. Writing ignores it.
  FileSchemaVersion schema_version = FileSchemaVersion::V0_13_0;
  bool operator==(const ShwFile&) const = default;
};

}  // namespace file_struct
