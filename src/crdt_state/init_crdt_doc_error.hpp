#pragma once
// Why building a replicated document from a record failed. Each kind names
// the step; the carried text is the underlying error's own.
#include <string>

namespace crdt_state {

struct InitCrdtDocError {
  enum class Kind {
    Serialize,               // the record could not be written as a JSON value
    InsertContainerIntoMap,  // a child map or list could not be added to a map
    InsertValueIntoMap,      // a primitive could not be set in a map
    InsertContainerIntoList, // a child map or list could not be added to a list
    InsertValueIntoList,     // a primitive could not be added to a list
  };
  Kind kind;
  std::string cause;

  std::string text() const;
};

}  // namespace crdt_state
