/*
 * Turns the library's enum values into fixed English text for messages and logs. The returned C
 * strings are literals, so callers need not free or copy them.
 */
#include "crdt/result.hpp"
#include "crdt/types.hpp"
#include "crdt/version_vector.hpp"

namespace crdt {

// The switch has no default, which lets compilers warn when a new code lacks a text. The return
// after it serves values outside the enum.
const char* errc_text(Errc code) {
  switch (code) {
    case Errc::NotABlob:
      return "the bytes are not a document snapshot or update";
    case Errc::UnsupportedVersion:
      return "the data was written by a newer version of the format; upgrade the application to read it";
    case Errc::ChecksumMismatch:
      return "the data is damaged (checksum mismatch)";
    case Errc::Truncated:
      return "the data is cut short";
    case Errc::Malformed:
      return "the data is malformed";
    case Errc::InvalidUtf8:
      return "a text is not valid UTF-8";
    case Errc::LimitExceeded:
      return "a size limit was exceeded";
    case Errc::InconsistentHistory:
      return "the changes contradict the document's history";
    case Errc::IndexOutOfRange:
      return "index out of range";
    case Errc::WrongContainerKind:
      return "wrong container kind";
    case Errc::InvalidArgument:
      return "invalid argument";
  }
  return "unknown error";
}

std::string Error::message() const {
  // The detail is added in brackets only when there is one: Truncated with "truncated byte at byte
  // 4" reads "the data is cut short (truncated byte at byte 4)".
  std::string m = errc_text(code);
  if (!detail.empty()) m += " (" + detail + ")";
  return m;
}

const char* container_kind_name(ContainerKind kind) { return kind == ContainerKind::Map ? "map" : "list"; }

const char* version_order_name(VersionOrder order) {
  switch (order) {
    case VersionOrder::Equal:
      return "equal";
    case VersionOrder::Less:
      return "less";
    case VersionOrder::Greater:
      return "greater";
    case VersionOrder::Concurrent:
      return "concurrent";
  }
  // Reached only by a value outside the enum.
  return "concurrent";
}

}  // namespace crdt
