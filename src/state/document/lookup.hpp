#pragma once
// How every part of the core finds a document's actor: by its number, or by
// one of its windows (whose label carries the number). The global state
// actor answers the lookup by number; these functions run in the caller's
// task, never inside the global actor.
#include <cstdint>
#include <functional>
#include <string>

#include "runtime/actor.hpp"
#include "util/expected.hpp"
#include "window_labels/window_labels.hpp"

namespace document_state {

class DocumentInstanceActor;

struct GetDocumentInstanceActorError {
  std::string cause;  // the global actor's own text, or the actor library's
  std::string text() const { return "Failed to get the document instance actor: " + cause; }
};

struct GetDocumentInstanceActorFromWindowLabelError {
  enum class Kind { Lookup, UnparsableLabel, NotADocument };
  Kind kind;
  std::string cause;  // without the common prefix
  std::string text() const { return "Failed to get the document instance actor: " + cause; }
};

using DocumentActorLookup = util::Expected<runtime::ActorRef<DocumentInstanceActor>, GetDocumentInstanceActorError>;

// The global actor's answer for one number: the actor, or the text of why
// not ("No document instance found for ID 7", "actor not running", ...).
using FindDocument =
    std::function<runtime::Task<util::Expected<runtime::ActorRef<DocumentInstanceActor>, std::string>>(std::int32_t)>;

runtime::Task<DocumentActorLookup> get_document_instance_actor(const FindDocument& find, std::int32_t number);

// The window labelled MobileMain stands for document 1; other global windows
// have no document.
runtime::Task<util::Expected<runtime::ActorRef<DocumentInstanceActor>, GetDocumentInstanceActorFromWindowLabelError>>
get_document_instance_actor_from_window(const FindDocument& find, const std::string& label);

// The document number a window label names (MobileMain: 1).
util::Expected<std::int32_t, GetDocumentInstanceActorFromWindowLabelError> document_number_of_window(
    const std::string& label);

}  // namespace document_state
