/*
 * Callbacks live as shared entries in a shared list, and a Subscription holds only weak pointers
 * to both, so it neither keeps them alive nor touches them once the list is gone.
 */
#pragma once
// A list of callbacks that may be added and removed while they run (a
// callback may commit, import or unsubscribe).
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "crdt/document.hpp"

namespace crdt::detail {

template <class... Args>
class Listeners {
 public:
  Listeners() : entries_(std::make_shared<List>()) {}

  Subscription add(std::function<void(Args...)> fn) {
    auto entry = std::make_shared<Entry>(Entry{std::move(fn), true});
    entries_->push_back(entry);
    std::weak_ptr<List> weak_list = entries_;
    std::weak_ptr<Entry> weak_entry = entry;
    return Subscription([weak_list, weak_entry] {
      auto list = weak_list.lock();
      auto e = weak_entry.lock();
      if (!list || !e) return;
      e->active = false;
      std::erase(*list, e);
    });
  }
  bool empty() const { return entries_->empty(); }
  void emit(Args... args) {
    if (entries_->empty()) return;
    // Callbacks added during the loop first run on the next emit, while the active flag skips
    // those removed before their turn. The copy keeps a running callback alive even if it
    // unsubscribes itself.
    auto copy = *entries_;
    for (auto& e : copy) {
      if (e->active) e->fn(args...);
    }
  }

 private:
  struct Entry {
    std::function<void(Args...)> fn;
    bool active;
  };
  using List = std::vector<std::shared_ptr<Entry>>;
  std::shared_ptr<List> entries_;
};

}  // namespace crdt::detail
