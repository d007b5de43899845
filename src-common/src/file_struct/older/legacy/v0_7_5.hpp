#pragma once
// Schema 0.7.5: the container stores the show's OSC server settings and
// needs the application version; the show is that of 0.7.1.
#include "file_struct/older/containers.hpp"
#include "file_struct/older/legacy/v0_7_1.hpp"

namespace file_struct::v0_7_5 {

using ShowFile = v0_7_1::ShowFile;
using EncodedShwFile = older::EncodedShwFile<ShowFile, older::kSnakeCaseKeys>;

}  // namespace file_struct::v0_7_5
