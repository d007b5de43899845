#pragma once
// Growing the document's arrays by less than doubling. A large show holds
// millions of op records, map entries and containers in these arrays: grown
// by a quarter once large (by half while small), they carry at most a
// quarter more room than they use instead of up to twice, and a growing
// array briefly holds 2.25x its contents rather than 3x.
#include <cstddef>
#include <vector>

namespace crdt::detail {

template <class T>
void reserve_for_one_more(std::vector<T>& v) {
  const std::size_t n = v.size();
  if (n < v.capacity()) return;
  v.reserve(n < 4096 ? n + n / 2 + 1 : n + n / 4);
}

}  // namespace crdt::detail
