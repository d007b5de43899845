#pragma once
// Local undo and redo for one document. Only changes made by this replica
// are recorded; undoing one restores what it overwrote, and leaves alone what
// other replicas (or later local steps) changed since.
#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "crdt/document.hpp"

namespace crdt {

enum class UndoStack { Undo, Redo };

struct UndoOptions {
  std::size_t max_steps = 100;
  // Commits less than this many milliseconds after the previous recorded
  // commit join its step.
  std::int64_t merge_interval_ms = 1000;
  // Commits whose origin starts with one of these are not recorded.
  std::vector<std::string> excluded_origin_prefixes;
  // Milliseconds of a monotonic clock; tests inject their own.
  std::function<std::int64_t()> clock;
};

class UndoManager {
 public:
  UndoManager(Document& doc, UndoOptions options = {});
  ~UndoManager();
  UndoManager(const UndoManager&) = delete;
  UndoManager& operator=(const UndoManager&) = delete;

  // Undo the newest step that still changes something; false when none did.
  bool undo();
  bool redo();
  bool can_undo() const;
  bool can_redo() const;
  std::size_t undo_count() const;
  std::size_t redo_count() const;
  void clear();

  // Called when a step is pushed on a stack; what it returns is stored with the step.
  void set_on_push(std::function<std::any(UndoStack)> on_push);
  // Called with the stored value when a step is popped to be applied.
  void set_on_pop(std::function<void(UndoStack, const std::any&)> on_pop);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace crdt
