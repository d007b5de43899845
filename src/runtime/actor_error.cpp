/*
 * Maps each delivery failure to fixed wording; the views point at string literals, so they stay
 * valid.
 */
#include "runtime/actor_error.hpp"

namespace runtime {

std::string_view text(ActorError error) {
  switch (error) {
    case ActorError::NotRunning:
      return "actor not running";
    case ActorError::Stopped:
      return "actor stopped";
    case ActorError::Restarting:
      return "actor restarting";
    case ActorError::MailboxFull:
      return "mailbox full";
    case ActorError::Timeout:
      return "timeout";
  }
  // Reached only by a value outside the enumerators.
  return "actor stopped";
}

}  // namespace runtime
