/*
 * Turns an OSC server status into text: a fixed word for its kind, and a one-line message built
 * around bind_error.
 */
#include "osc/server_status.hpp"

namespace osc {

std::string_view OscServerActiveStatus::name() const {
  switch (kind) {
    case Kind::Listening: return "Listening";
    case Kind::Stopped: return "Stopped";
    case Kind::BindFailed: return "BindFailed";
  }
  return "Stopped";
}

std::string bind_failure_message(const OscServerActiveStatus& status) {
  return "Failed to bind OSC server: " + status.bind_error;
}

}  // namespace osc
