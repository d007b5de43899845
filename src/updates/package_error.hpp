#pragma once
// Why a package could not be verified, unpacked or installed.
#include <string>

namespace updates {

struct PackageError {
  enum class Kind {
    FileSystem,  // reading or writing the application's folder failed
    Malformed,   // the package cannot be unpacked, or lacks the application
    Signature,   // the package's signature does not verify
  };
  Kind kind;
  std::string text;
};

}  // namespace updates
