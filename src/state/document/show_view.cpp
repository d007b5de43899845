#include "state/document/show_view.hpp"

#include <algorithm>
#include <array>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "crdt/partial_read.hpp"
#include "file_struct/json_io/json_io.hpp"
#include "state/document/show_data.hpp"

namespace document_state {
namespace {

namespace json_io = file_struct::json_io;
using file_struct::CueState;
using file_struct::ShowFile;
using ShowRead = util::Expected<ShowFile, std::string>;

// Past this many cues re-read by position, a reader is told the order changed.
constexpr std::size_t kMostNamedCues = 1024;

// The roots a show document has; any other makes the view read the whole
// document, so that it reads exactly what the record readers would.
bool is_known_root(const crdt::RootInfo& root) {
  if (root.name == kCueListRoot) return root.kind == crdt::ContainerKind::List;
  const auto& others = show_roots_besides_cues();
  return std::find(others.begin(), others.end(), root.name) != others.end();
}

}  // namespace

void ShowChanges::merge(const ShowChanges& later) {
  rest = rest || later.rest;
  cue_order = cue_order || later.cue_order;
  if (cue_order) {
    cues.clear();
    return;
  }
  std::vector<std::size_t> joined;
  std::set_union(cues.begin(), cues.end(), later.cues.begin(), later.cues.end(), std::back_inserter(joined));
  cues = std::move(joined);
  if (cues.size() > kMostNamedCues) {
    cue_order = true;
    cues.clear();
  }
}

// What the show document reported since the last read, noted as it reports
// it (on whatever thread changes the document).
struct Noted {
  bool everything = false;
  bool rest = false;
  bool cue_order = false;
  bool all_cues = false;
  std::vector<std::uint32_t> cues;  // element containers written into

  bool empty() const { return !everything && !rest && !cue_order && !all_cues && cues.empty(); }
  static Noted all() {
    Noted noted;
    noted.everything = true;
    return noted;
  }
};

struct Reported {
  std::mutex mutex;
  std::uint64_t revision = 0;
  Noted noted = Noted::all();  // a new view reads the show whole

  void note(std::span<const crdt::TouchedRoot> touched) {
    std::lock_guard lock(mutex);
    ++revision;
    for (const crdt::TouchedRoot& root : touched) {
      if (root.name != kCueListRoot) {
        noted.rest = true;
        continue;
      }
      if (!root.children_known) {
        noted.all_cues = true;
        continue;
      }
      noted.cue_order = noted.cue_order || root.whole;
      noted.cues.insert(noted.cues.end(), root.written_children.begin(), root.written_children.end());
    }
  }

  // What was noted since the last take, leaving the note empty (not
  // "everything", or every read would be whole).
  Noted take() {
    std::lock_guard lock(mutex);
    return std::exchange(noted, Noted{});
  }
};

struct ShowView::State {
  crdt_state::SharedCrdtDoc doc;
  std::shared_ptr<Reported> reported = std::make_shared<Reported>();
  crdt::Subscription subscription;
  ShowRead show = util::unexpected(std::string());
  // Beside show->cues: the element container each cue was read from.
  std::vector<std::uint32_t> cue_slots;
  // The same by container: (slot, position) sorted, made again at first
  // use after cue_slots changed, so that a write into a few cues finds
  // them without a pass over the list.
  std::vector<std::pair<std::uint32_t, std::size_t>> positions_by_slot;
  bool positions_current = false;
  std::array<ShowChanges, 2> unread;  // by reader

  void follow() {
    doc->with_document([&](crdt::Document& d) {
      subscription = d.subscribe([weak = std::weak_ptr<Reported>(reported), &d](const crdt::ChangeEvent&) {
        if (auto noted = weak.lock()) noted->note(crdt::touched_by_change(d));
      });
    });
  }

  void stop_following() {
    if (doc) doc->with_document([&](crdt::Document&) { subscription.reset(); });
  }

  void tell_readers(const ShowChanges& changes) {
    for (ShowChanges& reader : unread) reader.merge(changes);
  }

  // The whole document, as the record readers read it.
  void read_whole(crdt::Document& d) {
    show = show_file_from_doc_json(d.to_json_text());
    cue_slots = show ? crdt::element_slots(d, kCueListRoot) : std::vector<std::uint32_t>{};
    if (show && cue_slots.size() != show->cues.size()) cue_slots.assign(show->cues.size(), crdt::kNotAContainer);
    positions_current = false;
  }

  const std::vector<std::pair<std::uint32_t, std::size_t>>& slot_positions() {
    if (positions_current) return positions_by_slot;
    positions_by_slot.clear();
    positions_by_slot.reserve(cue_slots.size());
    for (std::size_t i = 0; i < cue_slots.size(); ++i) {
      if (cue_slots[i] != crdt::kNotAContainer) positions_by_slot.emplace_back(cue_slots[i], i);
    }
    std::sort(positions_by_slot.begin(), positions_by_slot.end());
    positions_current = true;
    return positions_by_slot;
  }

  // Cues at `positions` (ascending) read from the document into `cues`;
  // false when one does not read as a cue.
  static bool read_cues(crdt::Document& d, const std::vector<std::size_t>& positions, std::vector<CueState>& cues) {
    if (positions.empty()) return true;
    auto elements = json_io::parse_json_text(crdt::elements_json_text(d, kCueListRoot, positions));
    if (!elements || !elements->is_array() || elements->size() != positions.size()) return false;
    for (std::size_t i = 0; i < positions.size(); ++i) {
      auto cue = json_io::read_value<CueState>(std::move((*elements)[i]));
      if (!cue) return false;
      cues[positions[i]] = std::move(*cue);
    }
    return true;
  }

  // The cue list after a change of its order: cues whose containers were
  // neither new nor written into are kept, the others read.
  bool reread_cue_order(crdt::Document& d, const std::unordered_set<std::uint32_t>& written, ShowChanges& changes) {
    std::vector<std::uint32_t> slots = crdt::element_slots(d, kCueListRoot);
    std::unordered_map<std::uint32_t, std::size_t> was_at;
    was_at.reserve(cue_slots.size());
    for (std::size_t i = 0; i < cue_slots.size(); ++i) {
      if (cue_slots[i] != crdt::kNotAContainer) was_at.emplace(cue_slots[i], i);
    }
    std::vector<CueState> cues(slots.size());
    std::vector<std::size_t> unread_positions;
    for (std::size_t i = 0; i < slots.size(); ++i) {
      auto old = was_at.find(slots[i]);
      if (slots[i] == crdt::kNotAContainer || old == was_at.end() || written.contains(slots[i])) {
        unread_positions.push_back(i);
      } else {
        cues[i] = std::move(show->cues[old->second]);
        // A container standing twice (moved by two peers at once) is read again for its second place.
        was_at.erase(old);
      }
    }
    if (!read_cues(d, unread_positions, cues)) return false;
    show->cues = std::move(cues);
    cue_slots = std::move(slots);
    positions_current = false;
    changes.cue_order = true;
    return true;
  }

  // Cues whose containers were written into, read again where they stand.
  bool reread_cues(crdt::Document& d, const std::unordered_set<std::uint32_t>& written, ShowChanges& changes) {
    const auto& by_slot = slot_positions();
    std::vector<std::size_t> positions;
    for (const std::uint32_t slot : written) {
      // A container standing twice has both places read.
      auto at = std::lower_bound(by_slot.begin(), by_slot.end(), std::pair{slot, std::size_t{0}});
      for (; at != by_slot.end() && at->first == slot; ++at) positions.push_back(at->second);
    }
    std::sort(positions.begin(), positions.end());
    if (!read_cues(d, positions, show->cues)) return false;
    changes.cues = std::move(positions);
    return true;
  }

  // Takes in what the document reported; false when the show must be read whole.
  bool take_in(crdt::Document& d, const Noted& taken, ShowChanges& changes) {
    if (taken.everything || !show) return false;
    const auto roots = d.roots();
    const bool has_cues = std::any_of(roots.begin(), roots.end(), [](const auto& r) { return r.name == kCueListRoot; });
    if (!has_cues || !std::all_of(roots.begin(), roots.end(), is_known_root)) return false;
    if (taken.rest) {
      auto rest = show_without_cues_from_doc_json(d.to_json_text(show_roots_besides_cues()));
      if (!rest) return false;
      rest->cues = std::move(show->cues);
      show = std::move(*rest);
      changes.rest = true;
    }
    if (taken.all_cues) return false;
    const std::unordered_set<std::uint32_t> written(taken.cues.begin(), taken.cues.end());
    if (taken.cue_order) return reread_cue_order(d, written, changes);
    return written.empty() || reread_cues(d, written, changes);
  }

  void refresh() {
    const Noted taken = reported->take();
    if (taken.empty()) return;
    doc->with_document([&](crdt::Document& d) {
      ShowChanges changes;
      if (!take_in(d, taken, changes)) {
        read_whole(d);
        changes = ShowChanges{true, true, {}};
      }
      tell_readers(changes);
    });
  }
};

ShowView::ShowView(crdt_state::SharedCrdtDoc doc) : state_(std::make_unique<State>()) {
  state_->doc = std::move(doc);
  state_->follow();
}

ShowView::~ShowView() {
  if (state_) state_->stop_following();
}

ShowView::ShowView(ShowView&&) noexcept = default;
ShowView& ShowView::operator=(ShowView&& other) noexcept {
  if (this != &other) {
    if (state_) state_->stop_following();
    state_ = std::move(other.state_);
  }
  return *this;
}

const ShowRead& ShowView::show() {
  state_->refresh();
  return state_->show;
}

std::uint64_t ShowView::revision() const {
  std::lock_guard lock(state_->reported->mutex);
  return state_->reported->revision;
}

ShowChanges ShowView::take_changes(ShowChangeReader reader) {
  state_->refresh();
  return std::exchange(state_->unread[static_cast<std::size_t>(reader)], ShowChanges{});
}

namespace {

struct SessionReported {
  std::mutex mutex;
  bool changed = true;
};

}  // namespace

struct SessionView::State {
  crdt_state::SharedCrdtDoc doc;
  std::shared_ptr<SessionReported> reported = std::make_shared<SessionReported>();
  crdt::Subscription subscription;
  util::Expected<crdt_state::SessionDocRoot, std::string> session = util::unexpected(std::string());
  bool unread = true;

  void refresh() {
    {
      std::lock_guard lock(reported->mutex);
      if (!reported->changed) return;
      reported->changed = false;
    }
    auto read = crdt_state::session_from_json_text(doc->to_json());
    if (read) {
      session = std::move(*read);
    } else {
      session = util::unexpected(read.error().text());
    }
    unread = true;
  }
};

SessionView::SessionView(crdt_state::SharedCrdtDoc doc) : state_(std::make_unique<State>()) {
  state_->doc = std::move(doc);
  state_->doc->with_document([&](crdt::Document& d) {
    state_->subscription = d.subscribe([weak = std::weak_ptr<SessionReported>(state_->reported)](const crdt::ChangeEvent&) {
      if (auto noted = weak.lock()) {
        std::lock_guard lock(noted->mutex);
        noted->changed = true;
      }
    });
  });
}

SessionView::~SessionView() {
  if (state_ && state_->doc) state_->doc->with_document([&](crdt::Document&) { state_->subscription.reset(); });
}

SessionView::SessionView(SessionView&&) noexcept = default;
SessionView& SessionView::operator=(SessionView&& other) noexcept {
  if (this != &other) {
    if (state_ && state_->doc) state_->doc->with_document([&](crdt::Document&) { state_->subscription.reset(); });
    state_ = std::move(other.state_);
  }
  return *this;
}

const util::Expected<crdt_state::SessionDocRoot, std::string>& SessionView::session() {
  state_->refresh();
  return state_->session;
}

bool SessionView::take_changed() {
  state_->refresh();
  return std::exchange(state_->unread, false);
}

}  // namespace document_state
