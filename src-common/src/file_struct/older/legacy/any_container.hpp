#pragma once
// The container of every older schema, chosen by the file's schema version.
#include <nlohmann/json.hpp>
#include <variant>

#include "file_struct/json_io/json_io.hpp"
#include "file_struct/older/legacy/v0_10_3.hpp"
#include "file_struct/older/legacy/v0_7_5.hpp"
#include "file_struct/older/v0_12_4.hpp"

namespace file_struct::older {

using AnyEncodedShwFile =
    std::variant<v0_7_1::EncodedShwFile, v0_7_5::EncodedShwFile, v0_8_3::EncodedShwFile, v0_8_5::EncodedShwFile,
                 v0_9_2::EncodedShwFile, v0_9_3::EncodedShwFile, v0_9_4::EncodedShwFile, v0_9_5::EncodedShwFile,
                 v0_9_6::EncodedShwFile, v0_10_0::EncodedShwFile, v0_10_2::EncodedShwFile, v0_10_3::EncodedShwFile,
                 v0_11_0::EncodedShwFile, v0_12_0::EncodedShwFile, v0_12_1::EncodedShwFile, v0_12_2::EncodedShwFile,
                 v0_12_4::EncodedShwFile>;

// Reads a whole show file, parsed, with the container of `version` (the
// 0.10.0 one for V0_10_1). V0_13_0 is not an older schema and fails.
json_io::ReadResult<AnyEncodedShwFile> read_older_container(FileSchemaVersion version, nlohmann::ordered_json&& file);

}  // namespace file_struct::older
