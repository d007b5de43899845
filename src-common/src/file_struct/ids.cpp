/*
 * Reads and writes UUIDs as JSON strings and as map keys. The Id template in the header delegates
 * its reading and value writing to this descriptor, so the id kinds share one set of rules.
 */
#include "file_struct/ids.hpp"

namespace file_struct {
namespace {

// Serves both values and map keys; out is assigned only after a successful parse.
bool read_uuid_text(json_io::Source& source, std::string_view text, Uuid& out) {
  auto parsed = Uuid::parse(text);
  if (!parsed) return source.fail("UUID parsing failed: " + parsed.error());
  out = *parsed;
  return true;
}

bool read_uuid(json_io::Source& source, const json_io::Head& head, Uuid& out) {
  if (head.kind != json_io::Found::string) {
    return source.fail(json_io::messages::invalid_type(head, "a formatted UUID string"));
  }
  return read_uuid_text(source, head.string, out);
}

void write_uuid(json_io::Sink& sink, const Uuid& value) { sink.write_string(value.to_string()); }

std::string uuid_key(const Uuid& value) { return value.to_string(); }

}  // namespace

const json_io::Custom<Uuid>& describe(json_io::Type<Uuid>) {
  static constexpr json_io::Custom<Uuid> custom{&read_uuid, &write_uuid, &read_uuid_text, &uuid_key};
  return custom;
}

}  // namespace file_struct
