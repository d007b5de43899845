#pragma once
// What a show's OSC server last reported: listening, stopped (also before it
// first starts), or unable to bind, with the system's reason.
#include <string>
#include <string_view>

namespace osc {

struct OscServerActiveStatus {
  enum class Kind { Listening, Stopped, BindFailed };
  Kind kind = Kind::Stopped;
  std::string bind_error;  // BindFailed only

  static OscServerActiveStatus listening() { return {Kind::Listening, {}}; }
  static OscServerActiveStatus stopped() { return {Kind::Stopped, {}}; }
  static OscServerActiveStatus bind_failed(std::string reason) { return {Kind::BindFailed, std::move(reason)}; }

  bool is_listening() const { return kind == Kind::Listening; }
  // "Listening", "Stopped" or "BindFailed".
  std::string_view name() const;
  bool operator==(const OscServerActiveStatus&) const = default;
};

// The document pop-up for a failed bind.
std::string bind_failure_message(const OscServerActiveStatus& status);

}  // namespace osc
