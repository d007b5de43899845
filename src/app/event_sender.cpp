/*
 * Words an emit failure by its kind and includes the detail.
 */
#include "app/event_sender.hpp"

namespace app {

std::string EmitError::text() const {
  if (kind == Kind::IllegalName) return "Illegal event name: " + detail;
  return "Could not serialise the event payload: " + detail;
}

}  // namespace app
