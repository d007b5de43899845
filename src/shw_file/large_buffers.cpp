#include "shw_file/large_buffers.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

#include "util/base64.hpp"

namespace shw_file {
namespace {

// Below this a buffer is made ready on the calling thread alone.
constexpr std::size_t kSplitFrom = std::size_t{8} << 20;
constexpr unsigned kMostThreads = 4;

unsigned threads_for(std::size_t size) {
  if (size < kSplitFrom) return 1;
  return std::clamp(std::thread::hardware_concurrency(), 1u, kMostThreads);
}

// Runs work(0) … work(parts - 1), the first on this thread.
void run_parts(unsigned parts, const std::function<void(unsigned)>& work) {
  std::vector<std::thread> others;
  others.reserve(parts - 1);
  for (unsigned part = 1; part < parts; ++part) others.emplace_back(work, part);
  work(0);
  for (auto& thread : others) thread.join();
}

}  // namespace

void provide_pages(void* data, std::size_t size) {
#if defined(MADV_POPULATE_WRITE)
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto start = (reinterpret_cast<std::uintptr_t>(data) + page - 1) / page * page;
  const auto end = (reinterpret_cast<std::uintptr_t>(data) + size) / page * page;
  if (end <= start) return;
  const unsigned parts = threads_for(end - start);
  const std::uintptr_t step = (end - start + parts * page - 1) / (parts * page) * page;
  run_parts(parts, [&](unsigned part) {
    const std::uintptr_t from = start + part * step;
    if (from >= end) return;
    // Refused by a system older than the call: the pages come on first touch.
    (void)::madvise(reinterpret_cast<void*>(from), std::min(step, end - from), MADV_POPULATE_WRITE);
  });
#else
  (void)data;
  (void)size;
#endif
}

util::Expected<PdfBytes, std::string> decode_pdf_base64(std::string_view text) {
  if (threads_for(text.size()) == 1 || text.size() % 4 != 0) return util::base64_decode(text);
  // The last quantum carries the padding and its checks; every quantum before
  // it is whole and is decoded in parts. Any fault: the whole text again on
  // one thread, for the error text with its offset.
  const std::string_view last = text.substr(text.size() - 4);
  auto tail = util::base64_decode(last);
  if (!tail) return util::base64_decode(text);
  const std::size_t quanta = text.size() / 4 - 1;
  const std::size_t size = quanta * 3 + tail->size();
  PdfBytes out;
  out.reserve(size);
  provide_pages(out.data(), size);
  out.resize(size);
  const unsigned parts = threads_for(text.size());
  const std::size_t per_part = (quanta + parts - 1) / parts;
  std::vector<char> decoded(parts, 0);
  run_parts(parts, [&](unsigned part) {
    const std::size_t first = std::min(quanta, part * per_part);
    const std::size_t count = std::min(quanta, first + per_part) - first;
    decoded[part] = util::base64_decode_quanta(text.substr(first * 4, count * 4), out.data() + first * 3);
  });
  if (std::find(decoded.begin(), decoded.end(), 0) != decoded.end()) return util::base64_decode(text);
  std::copy(tail->begin(), tail->end(), out.begin() + static_cast<std::ptrdiff_t>(quanta * 3));
  return out;
}

}  // namespace shw_file
