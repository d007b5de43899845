#include "app/emit_event.hpp"

namespace app {

std::string EmitError::text() const {
  if (kind == Kind::IllegalName) return "Illegal event name: " + detail;
  return "Could not serialise the event payload: " + detail;
}

}  // namespace app
