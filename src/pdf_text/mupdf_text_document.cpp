// Room src/pdf_text: the text of a PDF (lines, words, boxes) that the cue-position migration aligns.
//
// TextDocument on MuPDF's structured text. MuPDF reports errors by
// longjmp: every call that can raise one sits in a small function below
// whose fz_try block creates no C++ object, and hands back the error text.
// Each document's context allocates through a budget, so a hostile file
// ends in an error rather than in unbounded memory.
#include <mupdf/fitz.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "pdf_text/text_extractor.hpp"
#include "util/utf8.hpp"

namespace pdf_text {
namespace {

void stay_quiet(void*, const char*) {}

constexpr size_t allocation_cap = size_t{512} << 20;  // per document
constexpr size_t store_cap = size_t{64} << 20;        // of that, MuPDF's cache of decoded resources

// Blocks carry their size in front, so that the budget follows frees and
// reallocations.
struct AllocationBudget {
  static constexpr size_t header = alignof(std::max_align_t);
  size_t used = 0;

  static void* allocate(void* self, size_t size) { return static_cast<AllocationBudget*>(self)->resize(nullptr, size); }
  static void* reallocate(void* self, void* block, size_t size) {
    return static_cast<AllocationBudget*>(self)->resize(block, size);
  }
  static void release(void* self, void* block) {
    if (block) static_cast<AllocationBudget*>(self)->resize(block, 0);
  }

  void* resize(void* block, size_t size) {
    unsigned char* base = block ? static_cast<unsigned char*>(block) - header : nullptr;
    size_t old_size = 0;
    if (base) std::memcpy(&old_size, base, sizeof old_size);
    if (size == 0) {
      std::free(base);
      used -= old_size;
      return nullptr;
    }
    if (size > old_size && size - old_size > allocation_cap - used) return nullptr;
    auto* grown = static_cast<unsigned char*>(std::realloc(base, size + header));
    if (!grown) return nullptr;
    std::memcpy(grown, &size, sizeof size);
    used = used - old_size + size;
    return grown + header;
  }
};

// Each returns nullptr on success, else MuPDF's message (valid until the
// next MuPDF call on the context).
const char* open_pdf(fz_context* ctx, const uint8_t* data, size_t size, fz_stream** stream, fz_document** doc) {
  const char* volatile failure = nullptr;
  fz_try(ctx) {
    fz_register_document_handlers(ctx);
    *stream = fz_open_memory(ctx, data, size);
    *doc = fz_open_document_with_stream(ctx, "application/pdf", *stream);
  }
  fz_catch(ctx) { failure = fz_caught_message(ctx); }
  return failure;
}

const char* count_pages(fz_context* ctx, fz_document* doc, int* count) {
  const char* volatile failure = nullptr;
  fz_try(ctx) { *count = fz_count_pages(ctx, doc); }
  fz_catch(ctx) { failure = fz_caught_message(ctx); }
  return failure;
}

const char* load_text_page(fz_context* ctx, fz_document* doc, int index, fz_rect* bounds, fz_stext_page** text) {
  fz_page* volatile page = nullptr;
  const char* volatile failure = nullptr;
  fz_try(ctx) {
    page = fz_load_page(ctx, doc, index);
    *bounds = fz_bound_page(ctx, page);
    fz_stext_options options{};
    options.flags = FZ_STEXT_MEDIABOX_CLIP;  // text placed outside the page is not part of the script
    *text = fz_new_stext_page_from_page(ctx, page, &options);
  }
  fz_always(ctx) { fz_drop_page(ctx, page); }
  fz_catch(ctx) { failure = fz_caught_message(ctx); }
  return failure;
}

// MuPDF's y grows downwards from the top of the page; ours upwards from
// its bottom.
struct PageSpace {
  fz_rect bounds;
  float x(float mupdf_x) const { return mupdf_x - bounds.x0; }
  float y(float mupdf_y) const { return bounds.y1 - mupdf_y; }
};

void append_code_point(std::string& out, int c) {
  const bool valid = c >= 0 && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
  util::append_utf8(out, valid ? static_cast<char32_t>(c) : U'\uFFFD');
}

bool is_white_space(int c) { return c >= 0 && util::is_white_space(static_cast<char32_t>(c)); }

// Words are the runs of characters between white space.
std::vector<TextWord> words_of(fz_context* ctx, const fz_stext_line* line, const PageSpace& space) {
  std::vector<TextWord> words;
  fz_rect box = fz_empty_rect;
  bool in_word = false;
  auto finish = [&] {
    if (!in_word) return;
    TextWord& w = words.back();
    w.x = space.x(box.x0);
    w.y = space.y(box.y1);
    w.width = box.x1 - box.x0;
    w.height = box.y1 - box.y0;
    in_word = false;
  };
  for (const fz_stext_char* ch = line->first_char; ch; ch = ch->next) {
    if (is_white_space(ch->c)) {
      finish();
      continue;
    }
    if (!in_word) {
      words.emplace_back();
      box = fz_empty_rect;
      in_word = true;
    }
    TextWord& w = words.back();
    append_code_point(w.text, ch->c);
    box = fz_union_rect(box, fz_rect_from_quad(ch->quad));
    w.characters.push_back({space.y(ch->origin.y), fz_font_ascender(ctx, ch->font) * ch->size,
                            fz_font_descender(ctx, ch->font) * ch->size});
  }
  finish();
  return words;
}

}  // namespace

struct TextDocument::State {
  AllocationBudget budget;
  std::vector<uint8_t> bytes;
  fz_context* ctx = nullptr;
  fz_stream* stream = nullptr;
  fz_document* doc = nullptr;

  ~State() {
    if (!ctx) return;
    fz_drop_document(ctx, doc);
    fz_drop_stream(ctx, stream);
    fz_drop_context(ctx);
  }
};

TextDocument::TextDocument(std::unique_ptr<State> state) : state_(std::move(state)) {}
TextDocument::TextDocument(TextDocument&&) noexcept = default;
TextDocument& TextDocument::operator=(TextDocument&&) noexcept = default;
TextDocument::~TextDocument() = default;

util::Expected<TextDocument, std::string> TextDocument::open(std::span<const uint8_t> bytes) {
  auto state = std::make_unique<State>();
  state->bytes.assign(bytes.begin(), bytes.end());
  const fz_alloc_context allocator{&state->budget, &AllocationBudget::allocate, &AllocationBudget::reallocate,
                                   &AllocationBudget::release};
  state->ctx = fz_new_context(&allocator, nullptr, store_cap);
  if (!state->ctx) return util::unexpected(std::string("cannot create a MuPDF context"));
  fz_set_warning_callback(state->ctx, &stay_quiet, nullptr);
  fz_set_error_callback(state->ctx, &stay_quiet, nullptr);
  if (const char* failure = open_pdf(state->ctx, state->bytes.data(), state->bytes.size(), &state->stream,
                                     &state->doc)) {
    return util::unexpected(std::string(failure));
  }
  return TextDocument(std::move(state));
}

util::Expected<size_t, std::string> TextDocument::page_count() {
  int count = 0;
  if (const char* failure = count_pages(state_->ctx, state_->doc, &count)) return util::unexpected(std::string(failure));
  return static_cast<size_t>(std::max(count, 0));
}

util::Expected<std::vector<TextLine>, std::string> TextDocument::page_lines(size_t index) {
  if (index > static_cast<size_t>(INT_MAX)) return util::unexpected(std::string("page index out of range"));
  fz_context* ctx = state_->ctx;
  PageSpace space{};
  fz_stext_page* text = nullptr;
  if (const char* failure = load_text_page(ctx, state_->doc, static_cast<int>(index), &space.bounds, &text)) {
    return util::unexpected(std::string(failure));
  }
  const auto drop = [ctx](fz_stext_page* page) { fz_drop_stext_page(ctx, page); };
  const std::unique_ptr<fz_stext_page, decltype(drop)> owned(text, drop);
  std::vector<TextLine> lines;
  for (const fz_stext_block* block = text->first_block; block; block = block->next) {
    if (block->type != FZ_STEXT_BLOCK_TEXT) continue;
    for (const fz_stext_line* line = block->u.t.first_line; line; line = line->next) {
      lines.push_back({words_of(ctx, line, space)});
    }
  }
  return lines;
}

}  // namespace pdf_text
