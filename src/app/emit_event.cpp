/*
 * Puts an emit failure into words: the kind picks the sentence and the detail completes it.
 */
#include "app/emit_event.hpp"

namespace app {

std::string EmitError::text() const {
  if (kind == Kind::IllegalName) return "Illegal event name: " + detail;
  if (kind == Kind::Backlog) return "The window " + detail + " has not carried out its earlier events yet";
  return "Could not serialise the event payload: " + detail;
}

}  // namespace app
