/*
 * Turns the list layouts of a snapshot into a position for each element the history inserts, and
 * checks that the two agree. A first pass over the ops numbers the inserted elements and counts
 * them per list. The second walks each layout's runs and writes positions, and the last looks for
 * lists that lack a layout. Any mismatch returns InconsistentHistory instead of the places.
 */
#include "history/element_places.hpp"

#include <algorithm>

namespace crdt::detail {

namespace {
Error layout_error(const char* what) { return make_error(Errc::InconsistentHistory, what); }
}  // namespace

Result<ElementPlaces> place_elements(const ChangeBatch& batch, const PeerIndex& index, const ListLayouts& layouts) {
  const ChangeStore& store = batch.store;
  const auto& containers = batch.containers;
  ElementPlaces places;
  places.count.assign(containers.size(), 0);
  places.first_of_op.assign(store.op_count(), kNone);
  std::size_t elements = 0;
  for (std::size_t i = 0; i < store.op_count(); ++i) {
    const OpRec& op = store.op(i);
    if (op.kind != OpKind::ListInsert) continue;
    places.count[op.container] += op.arg;
    // Elements are numbered across all lists in op order: an insert of three, a map set and an
    // insert of two get 0, kNone and 3, with five positions in all.
    places.first_of_op[i] = static_cast<std::uint32_t>(elements);
    elements += op.arg;  // each element took bytes of the blob: bounded by its size
  }
  places.position.assign(elements, kNone);

  // Numbering the batch's table again in its own order reproduces its indices.
  std::vector<ContainerKey> renumbered;
  ContainerNumbering index_of(renumbered);
  for (const ContainerKey& k : containers) index_of(k);
  std::vector<bool> laid_out(containers.size(), false);
  for (const ListLayout& layout : layouts.lists) {
    const std::uint32_t list = index_of(layout.list);
    // An identity the batch does not hold is given a new number past the end of its table, which
    // is how an unknown list shows itself.
    if (list >= containers.size()) return layout_error("layout of a list the history never wrote into");
    if (laid_out[list]) return layout_error("list laid out twice");
    laid_out[list] = true;
    // Equal counts, together with the checks below for foreign and repeated elements, mean that
    // every element of the list gets exactly one position.
    if (layout.element_count != places.count[list]) return layout_error("layout does not hold the list's elements");
    std::uint32_t next = 0;
    for (std::uint32_t r = layout.run_begin; r < layout.run_end; ++r) {
      const IdSpan& run = layouts.runs[r];
      std::int64_t c = run.counter;
      const std::int64_t stop = std::int64_t(run.counter) + run.len;
      while (c < stop) {
        // A run may cross several inserts, so each turn handles the part inside one op. A run of
        // five from counter 10, over inserts at 8 (four elements) and 12, first places 10 and 11
        // at offsets 2 and 3, then goes on at 12.
        const OpRec* op = index.find_op(store, Id{run.peer, static_cast<Counter>(c)});
        if (!op || op->kind != OpKind::ListInsert || op->container != list) {
          return layout_error("layout names an element of another list");
        }
        // The op is a pointer into the store's op array, so its distance from the first op is its
        // index.
        const std::size_t first = places.first_of_op[static_cast<std::size_t>(op - &store.op(0))];
        const std::int64_t op_end = std::min<std::int64_t>(stop, std::int64_t(op->counter) + op->len());
        for (; c < op_end; ++c) {
          std::uint32_t& at = places.position[first + static_cast<std::size_t>(c - op->counter)];
          if (at != kNone) return layout_error("layout names an element twice");
          at = next++;
        }
      }
    }
  }
  // A list with a single element may come without a layout; that element's position then stays
  // kNone.
  for (std::size_t i = 0; i < containers.size(); ++i) {
    if (places.count[i] >= 2 && !laid_out[i]) return layout_error("list of several elements without a layout");
  }
  return places;
}

}  // namespace crdt::detail
