#pragma once
// A growable array of plain records (trivially copyable) that grows through
// realloc. A large show builds millions of op records and close to a
// million container slots one at a time: a std::vector copies everything it
// holds into fresh memory each time it grows, while realloc lets the
// allocator extend a block in place or move a large block's pages without
// copying them, so that the records already there are not touched again.
// Growth is by half while small and by a quarter once large: the array
// carries at most a quarter more room than it uses instead of up to twice.
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace crdt::detail {

template <class T>
class ReallocArray {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                "records are moved by realloc");

 public:
  ReallocArray() = default;
  ReallocArray(const ReallocArray& other) { append(other.data_, other.size_); }
  ReallocArray(ReallocArray&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)),
        size_(std::exchange(other.size_, 0)),
        capacity_(std::exchange(other.capacity_, 0)) {}
  ReallocArray& operator=(ReallocArray other) noexcept {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
    return *this;
  }
  ~ReallocArray() { std::free(data_); }

  std::size_t size() const { return size_; }
  std::size_t capacity() const { return capacity_; }
  bool empty() const { return size_ == 0; }
  T* data() { return data_; }
  const T* data() const { return data_; }
  T& operator[](std::size_t i) { return data_[i]; }
  const T& operator[](std::size_t i) const { return data_[i]; }
  T& back() { return data_[size_ - 1]; }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + size_; }

  void push_back(const T& value) {
    if (size_ == capacity_) resize_block(size_ < 4096 ? size_ + size_ / 2 + 1 : size_ + size_ / 4);
    std::memcpy(static_cast<void*>(data_ + size_), &value, sizeof(T));
    ++size_;
  }
  void reserve(std::size_t count) {
    if (count > capacity_) resize_block(count);
  }
  void shrink_to_fit() {
    if (size_ < capacity_) resize_block(size_);
  }

 private:
  void append(const T* from, std::size_t count) {
    reserve(size_ + count);
    if (count > 0) std::memcpy(static_cast<void*>(data_ + size_), from, count * sizeof(T));
    size_ += count;
  }
  void resize_block(std::size_t capacity) {
    if (capacity == 0) {
      std::free(data_);
      data_ = nullptr;
      capacity_ = 0;
      return;
    }
    void* grown = std::realloc(data_, capacity * sizeof(T));
    if (!grown) {
#if defined(__cpp_exceptions)
      throw std::bad_alloc();
#else
      std::abort();
#endif
    }
    data_ = static_cast<T*>(grown);
    capacity_ = capacity;
  }

  T* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace crdt::detail
