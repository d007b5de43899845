#pragma once
// The show and session documents as records, kept current from the changes
// each document reports instead of read whole at every use. The show keeps
// each cue beside the element container it was read from, so that a change
// re-reads only the cues it wrote into, matches the others by container
// when the list's order changed, and re-reads the other roots (few and
// small) whole when they changed. The session is read again whole after a
// change. Reading is lazy: what a document reports is noted at once and
// taken in at the next read.
//
// A show that the record readers cannot read is reported with their text,
// as reading the document's whole JSON would report it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "crdt_state/crdt_doc_type.hpp"
#include "crdt_state/session_doc.hpp"
#include "file_struct/show_file.hpp"
#include "util/expected.hpp"

namespace document_state {

// What changed in the show since a reader last asked.
struct ShowChanges {
  bool rest = false;       // a root besides the cue list
  bool cue_order = false;  // cues added, removed or moved (or read again whole)
  // Otherwise the cues read again, by their position now (ascending).
  std::vector<std::size_t> cues;
  bool any() const { return rest || cue_order || !cues.empty(); }
  // `later` on top of this.
  void merge(const ShowChanges& later);
};

// Who takes the changes: each reader is told every change once.
enum class ShowChangeReader { Index, Notifications };

class ShowView {
 public:
  explicit ShowView(crdt_state::SharedCrdtDoc doc);
  ~ShowView();
  ShowView(ShowView&&) noexcept;
  ShowView& operator=(ShowView&&) noexcept;

  // The show now.
  const util::Expected<file_struct::ShowFile, std::string>& show();
  // What changed since `reader` last took the changes (after taking in
  // what the document reported).
  ShowChanges take_changes(ShowChangeReader reader);
  // Counts the changes the document reported: equal counts, the same show.
  std::uint64_t revision() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The session document as its record; its reader's text when it cannot be read.
class SessionView {
 public:
  explicit SessionView(crdt_state::SharedCrdtDoc doc);
  ~SessionView();
  SessionView(SessionView&&) noexcept;
  SessionView& operator=(SessionView&&) noexcept;

  const util::Expected<crdt_state::SessionDocRoot, std::string>& session();
  // Whether it changed since the notifications last asked.
  bool take_changed();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace document_state
