/*
 * Renders a failure as one line of text, a fixed phrase for the step followed directly by the
 * underlying cause.
 */
#include "crdt_state/init_crdt_doc_error.hpp"

namespace crdt_state {

namespace {
const char* step_text(InitCrdtDocError::Kind kind) {
  switch (kind) {
    case InitCrdtDocError::Kind::Serialize:
      return "Failed to serialize value to JSON: ";
    case InitCrdtDocError::Kind::InsertContainerIntoMap:
      return "Failed to insert a container into a map: ";
    case InitCrdtDocError::Kind::InsertValueIntoMap:
      return "Failed to insert a value into a map: ";
    case InitCrdtDocError::Kind::InsertContainerIntoList:
      return "Failed to insert a container into a list: ";
    case InitCrdtDocError::Kind::InsertValueIntoList:
      return "Failed to insert a value into a list: ";
  }
  // Reached only if the kind holds a number outside its enumerators; the text is then the cause
  // alone.
  return "";
}
}  // namespace

std::string InitCrdtDocError::text() const { return step_text(kind) + cause; }

}  // namespace crdt_state
