#pragma once
// Building the show document from a show: the same document as building it
// from the show's whole JSON form, written one cue at a time, so that a
// large show never exists a second time as one JSON tree.
#include "crdt/document.hpp"
#include "crdt_state/crdt_doc_type.hpp"
#include "crdt_state/init_crdt_doc_from_serializable.hpp"
#include "file_struct/show_file.hpp"

namespace crdt_state {

// Writes `show` into `doc` without committing. Its cues are moved out while
// the rest is converted and moved back before the cues are written.
InitResult populate_show(crdt::Document& doc, file_struct::ShowFile& show);

// A new document holding `show`, committed as one change of a new peer.
util::Expected<SharedCrdtDoc, InitCrdtDocError> initialize_show_doc(file_struct::ShowFile& show);

}  // namespace crdt_state
