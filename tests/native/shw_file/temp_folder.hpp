/*
 * Gives tests a scratch folder and byte-exact helpers to fill and inspect files in it, plus the
 * path of stored fixtures. The folder lives as long as its TempFolder object.
 */
#pragma once
// A fresh folder under the system's temporary folder, removed afterwards.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace shw_file::testing {

class TempFolder {
 public:
  TempFolder() {
    // mkdtemp overwrites the six X characters in place, hence a writable string.
    std::string pattern = (std::filesystem::temp_directory_path() / "orvelle-shw-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~TempFolder() {
    // The error code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

inline void write_bytes(const std::filesystem::path& path, const std::string& bytes) {
  // The temporary stream closes when the statement ends, so the bytes can be read back at once.
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string read_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::filesystem::path fixture(const std::string& name) {
  return std::filesystem::path(ORVELLE_SOURCE_DIR) / "tests" / "fixtures" / "current" / name;
}

}  // namespace shw_file::testing
