/*
 * Writes and reads the element order of lists as runs of consecutive ids. The writer picks the
 * lists that need an order, sorts them by identity, folds their elements into runs in a separate
 * body, and then puts the tables in front of it. The reader takes the tables first and fills
 * ListLayouts, where each layout is a range in one shared array of runs. It checks only the form
 * of the data; place_elements compares the layouts with the history.
 */
#include "encoding/state_section.hpp"

#include <algorithm>

#include "encoding/section_tables.hpp"
#include "state/doc_state.hpp"

namespace crdt::detail {

namespace {

// Lists whose order a snapshot must carry: one element or none needs no order.
std::vector<std::uint32_t> lists_to_lay_out(const DocState& state, const PeerTable& peers, const KeyTable& keys) {
  std::vector<std::uint32_t> out;
  for (std::uint32_t s = 0; s < state.slot_count(); ++s) {
    const ListState* list = state.list(s);
    if (list && list->elems().size() >= 2) out.push_back(s);
  }
  // Compares key texts and peer ids, never slot numbers: two documents with the same content may
  // have numbered their slots differently. Children of one peer are ordered by counter.
  auto order = [&](std::uint32_t a, std::uint32_t b) {
    const ContainerKey& ka = state.slot(a).key;
    const ContainerKey& kb = state.slot(b).key;
    if (ka.root != kb.root) return ka.root;
    if (ka.root) return keys.text(ka.name) < keys.text(kb.name);  // one list per root name
    const PeerId pa = peers.id(ka.creator.peer), pb = peers.id(kb.creator.peer);
    return pa != pb ? pa < pb : ka.creator.counter < kb.creator.counter;
  };
  std::sort(out.begin(), out.end(), order);
  return out;
}

}  // namespace

void write_state_section(codec::ByteWriter& w, const DocState& state, const PeerTable& peers, const KeyTable& keys) {
  // The tables come first in the section but are complete only after the last run has been
  // numbered, so the body waits in its own buffer.
  std::vector<std::uint8_t> body;
  codec::ByteWriter b(body);
  SectionTablesWriter tables;
  const std::vector<std::uint32_t> lists = lists_to_lay_out(state, peers, keys);
  b.uleb(lists.size());
  std::vector<IdSpan> runs;
  for (std::uint32_t s : lists) {
    tables.container_key(b, state.slot(s).key);
    runs.clear();
    for (const ListElem& e : state.list(s)->elems()) {
      // A run grows only while the next element has the same peer and the very next counter.
      // Elements P5, P6, Q0, P7 give the runs P5 of length 2, Q0 of length 1 and P7 of length 1.
      if (!runs.empty() && runs.back().peer == e.id.peer && runs.back().counter + runs.back().len == e.id.counter) {
        ++runs.back().len;
      } else {
        runs.push_back(IdSpan{e.id.peer, e.id.counter, 1});
      }
    }
    b.uleb(runs.size());
    for (const IdSpan& run : runs) {
      b.uleb(tables.peer(run.peer));
      b.uleb(static_cast<std::uint32_t>(run.counter));
      b.uleb(static_cast<std::uint32_t>(run.len));
    }
  }
  tables.write(w, peers, keys);
  w.bytes().insert(w.bytes().end(), body.begin(), body.end());
}

void read_state_section(codec::ByteReader& r, PeerTable& peers, KeyTable& keys, ListLayouts& out) {
  SectionTablesReader tables;
  tables.read(r, peers, keys);
  const std::size_t lists = r.count(3, "list layout");
  out.lists.reserve(lists);
  for (std::size_t i = 0; i < lists && !r.failed(); ++i) {
    ListLayout layout;
    layout.list = tables.container_key(r);
    if (!r.failed() && layout.list.kind != ContainerKind::List) r.fail(Errc::Malformed, "layout of a map");
    const std::size_t runs = r.count(3, "run");
    // The writer lays out only lists of two or more elements, so a layout without runs is
    // malformed.
    if (!r.failed() && runs == 0) r.fail(Errc::Malformed, "layout without elements");
    layout.run_begin = static_cast<std::uint32_t>(out.runs.size());
    for (std::size_t k = 0; k < runs && !r.failed(); ++k) {
      const IdSpan run = tables.id_span(r);
      // Summed in 64 bits, as three runs of the greatest length already exceed 32 bits.
      layout.element_count += static_cast<std::uint64_t>(run.len);
      // A run is appended even if reading it failed, and so is its layout below. The caller may
      // use `out` only when `r` has not failed.
      out.runs.push_back(run);
    }
    layout.run_end = static_cast<std::uint32_t>(out.runs.size());
    out.lists.push_back(layout);
  }
}

}  // namespace crdt::detail
