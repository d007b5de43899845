// Hostile show files: reading must end in a show or in one of the reading
// errors, never in a crash, a leak, runaway memory or a deep recursion. The
// same bytes also go to the show reader for JSON text, and what reads is
// written and must read back equal.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "file_struct/json_io/json_io.hpp"
#include "file_struct/migrations/reference_repair.hpp"
#include "file_struct/show_file.hpp"
#include "logging/log.hpp"
#include "shw_file/read_shw_file.hpp"
#include "shw_file/write_shw_file.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Every rejected input would log a warning line.
  logging::set_level(spdlog::level::off);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  auto file = shw_file::read_shw_file_contents(bytes, "fuzz input");
  if (file) {
    const std::string written = shw_file::serialize_shw_file(*file, "fuzz");
    auto back = shw_file::read_shw_file_contents(written, "fuzz output");
    if (!back || back->pdf_bytes != file->pdf_bytes) std::abort();
    // References that stay dangling (cues naming a category when there is
    // none) get new ids on every repair, so only a show that the repair
    // leaves alone must come back equal.
    file_struct::ShowFile repaired_again = file->show_file;
    const bool settled = !file_struct::sanitize_references_checked(repaired_again).report;
    if (settled && back->show_file != file->show_file) std::abort();
  }

  auto show = file_struct::json_io::read_text<file_struct::ShowFile>(bytes);
  if (show) {
    auto back = file_struct::json_io::read_text<file_struct::ShowFile>(file_struct::json_io::write_text(*show));
    if (!back || *back != *show) std::abort();
  }
  return 0;
}
