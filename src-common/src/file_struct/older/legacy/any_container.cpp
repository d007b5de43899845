/*
 * Turns a schema version known only at run time into a container type fixed at compile time, and
 * reads the parsed JSON as that type. The switch picks the type, and read_as then reads, passes on
 * an error or wraps the value in the variant. The JSON is moved at each step, so the caller should
 * not rely on its contents afterwards.
 */
#include "file_struct/older/legacy/any_container.hpp"

namespace file_struct::older {
namespace {

template <class Container>
json_io::ReadResult<AnyEncodedShwFile> read_as(nlohmann::ordered_json&& file) {
  auto read = json_io::read_value<Container>(std::move(file));
  // This return must come before the dereference below, because *read holds a container only after
  // a successful read.
  if (!read) return util::unexpected(std::move(read.error()));
  return AnyEncodedShwFile(std::move(*read));
}

}  // namespace

json_io::ReadResult<AnyEncodedShwFile> read_older_container(FileSchemaVersion version, nlohmann::ordered_json&& file) {
  using V = FileSchemaVersion;
  // There is no default label, so a compiler that checks enum switches can report a version added
  // without a case.
  switch (version) {
    case V::V0_7_1: return read_as<v0_7_1::EncodedShwFile>(std::move(file));
    case V::V0_7_5: return read_as<v0_7_5::EncodedShwFile>(std::move(file));
    case V::V0_8_3: return read_as<v0_8_3::EncodedShwFile>(std::move(file));
    case V::V0_8_5: return read_as<v0_8_5::EncodedShwFile>(std::move(file));
    case V::V0_9_2: return read_as<v0_9_2::EncodedShwFile>(std::move(file));
    case V::V0_9_3: return read_as<v0_9_3::EncodedShwFile>(std::move(file));
    case V::V0_9_4: return read_as<v0_9_4::EncodedShwFile>(std::move(file));
    case V::V0_9_5: return read_as<v0_9_5::EncodedShwFile>(std::move(file));
    case V::V0_9_6: return read_as<v0_9_6::EncodedShwFile>(std::move(file));
    // Both versions give the same variant alternative, so the alternative alone does not tell a
    // 0.10.1 file from a 0.10.0 one.
    case V::V0_10_0:
    case V::V0_10_1: return read_as<v0_10_0::EncodedShwFile>(std::move(file));
    case V::V0_10_2: return read_as<v0_10_2::EncodedShwFile>(std::move(file));
    case V::V0_10_3: return read_as<v0_10_3::EncodedShwFile>(std::move(file));
    case V::V0_11_0: return read_as<v0_11_0::EncodedShwFile>(std::move(file));
    case V::V0_12_0: return read_as<v0_12_0::EncodedShwFile>(std::move(file));
    case V::V0_12_1: return read_as<v0_12_1::EncodedShwFile>(std::move(file));
    case V::V0_12_2: return read_as<v0_12_2::EncodedShwFile>(std::move(file));
    case V::V0_12_4: return read_as<v0_12_4::EncodedShwFile>(std::move(file));
    case V::V0_13_0: break;
  }
  // Reached by V0_13_0 and by any value that matches no case; the JSON has not been touched then.
  return util::unexpected(json_io::ReadError{"not an older schema version", std::nullopt});
}

}  // namespace file_struct::older
