/*
 * Keeps one path in a mutex-guarded, process-wide slot.
 */
#include "pdf_import/pending_import.hpp"

#include <mutex>
#include <utility>

namespace pdf_import {
namespace {

std::mutex slot_lock;
std::optional<std::string> slot;

}  // namespace

void set_pending_pdf_import(std::string path) {
  std::lock_guard lock(slot_lock);
  slot = std::move(path);
}

std::optional<std::string> take_pending_pdf_import() {
  std::lock_guard lock(slot_lock);
  // Moving out of the slot alone would leave the optional engaged; the exchange also empties it.
  return std::exchange(slot, std::nullopt);
}

}  // namespace pdf_import
