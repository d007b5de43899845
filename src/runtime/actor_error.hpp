#pragma once
// Why a message could not be delivered to an actor or answered by it. The
// texts are what users see, alone or after a sender's own prefix.
#include <string_view>

namespace runtime {

enum class ActorError {
  NotRunning,  // the actor had stopped before the message was sent
  Stopped,     // the actor stopped before it answered
  Restarting,  // kept for the complete set of delivery failures; unused here
  MailboxFull, // a send that must not wait found no room
  Timeout,     // no answer within the time the sender allowed
};

std::string_view text(ActorError error);

}  // namespace runtime
