/*
 * Opens a PDF held in memory with MuPDF and reads its page count and text. Every document owns a
 * State with its own context, and the context's allocations go through the budget functions, which
 * refuse to pass the cap. MuPDF reports errors by jumping, so each method runs its calls inside
 * fz_try, notes the message in fz_catch and builds its return value after the block.
 */
#include "pdf_import/mupdf_pdf.hpp"

#include <cstdlib>
#include <cstring>

extern "C" {
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>
}

namespace pdf_import {
namespace {

// What one document may allocate, and the part of it MuPDF may keep in its
// cache of decoded resources.
constexpr std::size_t kAllocationCap = std::size_t{256} << 20;
// The cache allocates through the same budget, so this is a share of the cap and not an addition
// to it.
constexpr std::size_t kStoreCap = std::size_t{64} << 20;

// Each block carries its size in front of it, so that frees and
// reallocations keep the count right.
constexpr std::size_t kHeader = alignof(std::max_align_t);

// Bytes handed out and not yet freed, without the headers. It stays at or below kAllocationCap, so
// the subtractions from the cap cannot wrap.
struct Budget {
  std::size_t used = 0;
};

void* budget_malloc(void* user, std::size_t size) {
  auto& budget = *static_cast<Budget*>(user);
  // Comparing with what is left avoids the overflow that used + size could have. It also bounds
  // size before the header is added.
  if (size > kAllocationCap - budget.used) return nullptr;
  auto* block = static_cast<unsigned char*>(std::malloc(size + kHeader));
  if (!block) return nullptr;
  std::memcpy(block, &size, sizeof size);
  budget.used += size;
  // The header is as long as the strictest basic alignment, so the address after it is as well
  // aligned as malloc's own.
  return block + kHeader;
}

void budget_free(void* user, void* pointer) {
  if (!pointer) return;
  auto* block = static_cast<unsigned char*>(pointer) - kHeader;
  std::size_t size = 0;
  std::memcpy(&size, block, sizeof size);
  static_cast<Budget*>(user)->used -= size;
  std::free(block);
}

void* budget_realloc(void* user, void* pointer, std::size_t size) {
  if (!pointer) return budget_malloc(user, size);
  if (size == 0) {
    budget_free(user, pointer);
    return nullptr;
  }
  auto& budget = *static_cast<Budget*>(user);
  auto* block = static_cast<unsigned char*>(pointer) - kHeader;
  std::size_t old_size = 0;
  std::memcpy(&old_size, block, sizeof old_size);
  // Only the growth is charged: with 250 MiB in use, going from 10 to 14 MiB needs 4 of the 6
  // left. On a refusal the old block and the count stay as they were.
  if (size > old_size && size - old_size > kAllocationCap - budget.used) return nullptr;
  auto* grown = static_cast<unsigned char*>(std::realloc(block, size + kHeader));
  if (!grown) return nullptr;
  std::memcpy(grown, &size, sizeof size);
  budget.used = budget.used - old_size + size;
  return grown + kHeader;
}

// MuPDF writes its warnings and errors to stderr unless told otherwise; the
// caught message is what we report.
void quiet(void*, const char*) {}

}  // namespace

// The context keeps a pointer to budget, so a State must stay at one address; MupdfPdf moves the
// unique_ptr instead.
struct MupdfPdf::State {
  Budget budget;
  fz_context* ctx = nullptr;
  fz_stream* stream = nullptr;
  pdf_document* document = nullptr;

  ~State() {
    if (!ctx) return;
    // The context goes last because the other drops need it. The document is null when opening
    // failed, which MuPDF's drop functions accept. budget is still alive here, as members end
    // after this body.
    pdf_drop_document(ctx, document);
    fz_drop_stream(ctx, stream);
    fz_drop_context(ctx);
  }
};

MupdfPdf::MupdfPdf(std::unique_ptr<State> state) : state_(std::move(state)) {}
// Defaulted here and not in the header because unique_ptr needs the complete State to delete it.
MupdfPdf::MupdfPdf(MupdfPdf&&) noexcept = default;
MupdfPdf& MupdfPdf::operator=(MupdfPdf&&) noexcept = default;
MupdfPdf::~MupdfPdf() = default;

util::Expected<MupdfPdf, std::string> MupdfPdf::open(std::span<const std::uint8_t> pdf) {
  auto state = std::make_unique<State>();
  const fz_alloc_context alloc{&state->budget, budget_malloc, budget_realloc, budget_free};
  state->ctx = fz_new_context(&alloc, nullptr, kStoreCap);
  if (!state->ctx) return util::unexpected(std::string("cannot create the PDF reader's context"));
  fz_context* ctx = state->ctx;
  fz_set_warning_callback(ctx, quiet, nullptr);
  fz_set_error_callback(ctx, quiet, nullptr);

  // fz_try is built on setjmp, so a local changed inside the block and read after it must be
  // volatile to keep its value. The stream and document are written through s to the heap and need
  // no such care.
  const char* volatile failure = nullptr;
  State* s = state.get();
  fz_try(ctx) {
    s->stream = fz_open_memory(ctx, pdf.data(), pdf.size());
    s->document = pdf_open_document_with_stream(ctx, s->stream);
  }
  fz_catch(ctx) { failure = fz_caught_message(ctx); }
  // Returning from inside fz_try or fz_catch would upset MuPDF's exception stack. The text is
  // copied before state, and the context that holds it, is destroyed.
  if (failure) return util::unexpected(std::string(failure));
  return MupdfPdf(std::move(state));
}

util::Expected<std::uint32_t, std::string> MupdfPdf::page_count() {
  fz_context* ctx = state_->ctx;
  volatile int count = 0;
  const char* volatile failure = nullptr;
  fz_try(ctx) { count = pdf_count_pages(ctx, state_->document); }
  fz_catch(ctx) { failure = fz_caught_message(ctx); }
  if (failure) return util::unexpected(std::string(failure));
  // Checked before the cast, which would turn a negative count into a huge one.
  if (count < 0) return util::unexpected(std::string("negative page count"));
  return static_cast<std::uint32_t>(count);
}

util::Expected<std::vector<std::vector<int>>, std::string> MupdfPdf::page_text_lines(std::uint32_t index) {
  fz_context* ctx = state_->ctx;
  fz_page* page = nullptr;
  fz_stext_page* text = nullptr;
  const char* volatile failure = nullptr;
  // fz_var keeps these two values intact across a jump, so that fz_always drops the page that was
  // really loaded.
  fz_var(page);
  fz_var(text);
  fz_try(ctx) {
    page = fz_load_page(ctx, &state_->document->super, static_cast<int>(index));
    text = fz_new_stext_page_from_page(ctx, page, nullptr);
  }
  // Runs on success and on failure. The extracted text does not depend on the page, so it can be
  // read afterwards.
  fz_always(ctx) { fz_drop_page(ctx, page); }
  fz_catch(ctx) { failure = fz_caught_message(ctx); }
  if (failure) return util::unexpected(std::string(failure));

  // Filling the vectors can throw a C++ exception, and this frees the text on that path too.
  struct Dropped {
    fz_context* ctx;
    fz_stext_page* text;
    ~Dropped() { fz_drop_stext_page(ctx, text); }
  } held{ctx, text};
  std::vector<std::vector<int>> lines;
  for (fz_stext_block* block = text->first_block; block; block = block->next) {
    // The block's data is a union, and u.t is valid for text blocks alone.
    if (block->type != FZ_STEXT_BLOCK_TEXT) continue;
    for (fz_stext_line* line = block->u.t.first_line; line; line = line->next) {
      // A line without characters still adds an empty entry.
      auto& chars = lines.emplace_back();
      for (fz_stext_char* c = line->first_char; c; c = c->next) chars.push_back(c->c);
    }
  }
  return lines;
}

}  // namespace pdf_import
