/*
 * Maps the show-file container, its OSC server settings and the schema versions to and from their
 * JSON form. The records nest: EncodedShwFile holds BackendData, which holds Networking, which
 * holds the socket address. The address is a single JSON string, so it goes through read_socket
 * and write_socket, which rely on SocketAddressV4::parse and to_string. One table of version names
 * serves the JSON form, the conversion to text and the lookup by text.
 */
#include "file_struct/container.hpp"


namespace file_struct {
namespace {

// An enumerator's value is its index in this table, so the order must match FileSchemaVersion
// exactly; a new version goes at the same place in both.
constexpr std::string_view kVersionNames[] = {
    "V0_13_0", "V0_12_4", "V0_12_2", "V0_12_1", "V0_12_0", "V0_11_0", "V0_10_3", "V0_10_2", "V0_10_1", "V0_10_0",
    "V0_9_6",  "V0_9_5",  "V0_9_4",  "V0_9_3",  "V0_9_2",  "V0_8_5",  "V0_8_3",  "V0_7_5",  "V0_7_1",
};

// A decimal number of at most `max_digits` digits, no sign.
bool parse_decimal(std::string_view text, uint32_t max_value, uint32_t& out) {
  // Five digits give at most 99999, so the sum below cannot overflow. Leading zeros pass here: a
  // port written 08006 reads as 8006.
  if (text.empty() || text.size() > 5) return false;
  uint32_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<uint32_t>(c - '0');
  }
  // The result is stored only on success, so a caller may read its variable only after a true
  // return.
  if (value > max_value) return false;
  out = value;
  return true;
}

bool read_socket(json_io::Source& source, const json_io::Head& head, SocketAddressV4& out) {
  // The kind is checked before the string is used, and a wrong kind gets a different error from a
  // string with bad syntax.
  if (head.kind != json_io::Found::string) {
    return source.fail(json_io::messages::invalid_type(head, "IPv4 socket address"));
  }
  auto parsed = SocketAddressV4::parse(head.string);
  if (!parsed) return source.fail("invalid IPv4 socket address syntax");
  out = *parsed;
  return true;
}

void write_socket(json_io::Sink& sink, const SocketAddressV4& value) { sink.write_string(value.to_string()); }

}  // namespace

std::string SocketAddressV4::to_string() const {
  return std::to_string(address[0]) + "." + std::to_string(address[1]) + "." + std::to_string(address[2]) + "." +
         std::to_string(address[3]) + ":" + std::to_string(port);
}

std::optional<SocketAddressV4> SocketAddressV4::parse(std::string_view text) {
  // The split is at the first colon; a second one falls into the port part, where it fails as a
  // non-digit. A colon at the very end leaves an empty port, which is refused too.
  const size_t colon = text.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  SocketAddressV4 out;
  uint32_t port;
  if (!parse_decimal(text.substr(colon + 1), 65535, port)) return std::nullopt;
  out.port = static_cast<uint16_t>(port);
  std::string_view rest = text.substr(0, colon);
  for (size_t i = 0; i < 4; ++i) {
    // The fourth part takes all that remains, so 1.2.3.4.5 leaves "4.5" as the last part and fails
    // on its dot.
    const size_t dot = i < 3 ? rest.find('.') : rest.size();
    if (dot == std::string_view::npos) return std::nullopt;
    const std::string_view part = rest.substr(0, dot);
    // Octets are written without leading zeros.
    if (part.size() > 1 && part[0] == '0') return std::nullopt;
    uint32_t octet;
    if (part.size() > 3 || !parse_decimal(part, 255, octet)) return std::nullopt;
    out.address[i] = static_cast<uint8_t>(octet);
    rest = i < 3 ? rest.substr(dot + 1) : std::string_view{};
  }
  return out;
}

const json_io::Custom<SocketAddressV4>& describe(json_io::Type<SocketAddressV4>) {
  static constexpr json_io::Custom<SocketAddressV4> custom{&read_socket, &write_socket};
  return custom;
}

const json_io::UnitEnum<OscServerActiveState>& describe(json_io::Type<OscServerActiveState>) {
  static constexpr std::string_view tags[] = {"Enabled", "Disabled"};
  static constexpr json_io::UnitEnum<OscServerActiveState> e{tags};
  return e;
}

const json_io::Record<Networking>& describe(json_io::Type<Networking>) {
  using F = json_io::Field<Networking>;
  // These keys are in snake case, unlike the camel case of the container's own keys; changing one
  // would change the file format.
  static constexpr F fields[] = {
      F::required<&Networking::osc_server_socket>("osc_server_socket"),
      F::required<&Networking::osc_server_state>("osc_server_state"),
  };
  static constexpr json_io::Record<Networking> record{"Networking", fields};
  return record;
}

const json_io::Record<BackendData>& describe(json_io::Type<BackendData>) {
  using F = json_io::Field<BackendData>;
  static constexpr F fields[] = {F::required<&BackendData::networking>("networking")};
  static constexpr json_io::Record<BackendData> record{"BackendData", fields};
  return record;
}

const json_io::UnitEnum<FileSchemaVersion>& describe(json_io::Type<FileSchemaVersion>) {
  static constexpr json_io::UnitEnum<FileSchemaVersion> e{kVersionNames};
  return e;
}

// The index is not checked, so the value must be one of the enumerators.
std::string_view to_string(FileSchemaVersion version) { return kVersionNames[static_cast<size_t>(version)]; }

util::Expected<FileSchemaVersion, std::string> file_schema_version_from_str(std::string_view text) {
  for (size_t i = 0; i < std::size(kVersionNames); ++i) {
    // The position found is the enumerator's value: "V0_12_4" is at index 1 and gives V0_12_4.
    if (kVersionNames[i] == text) return static_cast<FileSchemaVersion>(i);
  }
  return util::unexpected("Unknown schema version: " + std::string(text));
}

std::string format_schema_version(std::string_view text) {
  // The text is not compared with the known versions, so other text is converted in the same way
  // and empty text stays empty.
  if (!text.empty() && text.front() == 'V') text.remove_prefix(1);
  std::string out(text);
  for (char& c : out) {
    if (c == '_') c = '.';
  }
  return out;
}

// The PDF is still base64 text at this level; the byte form belongs to ShwFile.
const json_io::Record<EncodedShwFile>& describe(json_io::Type<EncodedShwFile>) {
  using F = json_io::Field<EncodedShwFile>;
  static constexpr F fields[] = {
      F::required<&EncodedShwFile::show_file>("showFile"),
      F::required<&EncodedShwFile::pdf>("pdf"),
      F::defaulted<&EncodedShwFile::backend_data>("backendData"),
      F::required<&EncodedShwFile::app_version>("appVersion"),
      F::defaulted<&EncodedShwFile::schema_version>("schemaVersion"),
  };
  static constexpr json_io::Record<EncodedShwFile> record{"EncodedShwFile", fields};
  return record;
}

}  // namespace file_struct
