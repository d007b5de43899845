#pragma once
// The show-file container of schemas 0.7.5 to 0.12.4: the show, the script
// PDF as base64 text, the stored OSC server settings, the application
// version and the schema version. Only the show record and, before 0.8.3,
// the spelling of the keys change between schemas.
#include <string>
#include <string_view>

#include "file_struct/json_io/record.hpp"
#include "file_struct/older/reused_current.hpp"

namespace file_struct::older {

struct ContainerKeys {
  std::string_view show, pdf, backend_data, app_version, schema_version;
};

inline constexpr ContainerKeys kSnakeCaseKeys{"show_file", "pdf", "backend_data", "app_version", "schema_version"};
inline constexpr ContainerKeys kCamelCaseKeys{"showFile", "pdf", "backendData", "appVersion", "schemaVersion"};

// 127.0.0.1:8006, server off: what a file without OSC settings gets.
inline v0_7_5::BackendData default_backend_data() { return v0_7_5::BackendData{}; }

template <class Show, const ContainerKeys& keys = kCamelCaseKeys>
struct EncodedShwFile {
  Show show_file{};
  std::string pdf;  // base64, decoded by the show-file reader
  v0_7_5::BackendData backend_data = default_backend_data();
  std::string app_version;
  // Absent: the first version, V0_13_0. The show-file reader has chosen the
  // schema from the top-level key before it reads this record.
  FileSchemaVersion schema_version{};
  bool operator==(const EncodedShwFile&) const = default;
};

template <class Show, const ContainerKeys& keys>
const json_io::Record<EncodedShwFile<Show, keys>>& describe(json_io::Type<EncodedShwFile<Show, keys>>) {
  using R = EncodedShwFile<Show, keys>;
  using F = json_io::Field<R>;
  static constexpr F fields[] = {
      F::template required<&R::show_file>(keys.show),
      F::template required<&R::pdf>(keys.pdf),
      F::template defaulted<&R::backend_data, &default_backend_data>(keys.backend_data),
      F::template required<&R::app_version>(keys.app_version),
      F::template defaulted<&R::schema_version>(keys.schema_version),
  };
  static constexpr json_io::Record<R> record{"EncodedShwFile", fields};
  return record;
}

}  // namespace file_struct::older
