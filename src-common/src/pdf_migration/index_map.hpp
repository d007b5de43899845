#pragma once
// The result of an alignment: which index of the old sequence became which
// index of the new one. Only matched pairs are present, and they increase
// together.
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

namespace pdf_migration {

class IndexMap {
 public:
  IndexMap() = default;
  explicit IndexMap(std::size_t old_count) : new_of_old_(old_count, unmatched) {}

  void add(std::size_t old_index, std::size_t new_index) {
    if (old_index >= new_of_old_.size()) new_of_old_.resize(old_index + 1, unmatched);
    if (new_of_old_[old_index] == unmatched) ++size_;
    new_of_old_[old_index] = new_index;
  }

  std::optional<std::size_t> find(std::size_t old_index) const {
    if (old_index >= new_of_old_.size() || new_of_old_[old_index] == unmatched) return std::nullopt;
    return new_of_old_[old_index];
  }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

  // The pairs in old order.
  std::vector<std::pair<std::size_t, std::size_t>> pairs() const {
    std::vector<std::pair<std::size_t, std::size_t>> out;
    for (std::size_t i = 0; i < new_of_old_.size(); ++i) {
      if (new_of_old_[i] != unmatched) out.emplace_back(i, new_of_old_[i]);
    }
    return out;
  }

 private:
  static constexpr std::size_t unmatched = static_cast<std::size_t>(-1);
  std::vector<std::size_t> new_of_old_;
  std::size_t size_ = 0;
};

}  // namespace pdf_migration
