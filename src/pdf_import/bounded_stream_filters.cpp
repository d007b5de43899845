// Room src/pdf_import: PDFs on their way into a show (import, inspection and image optimisation jobs).

#include "pdf_import/bounded_stream_filters.hpp"

#include <memory>
#include <mutex>
#include <stdexcept>
#include <utility>
#include <vector>

#include <qpdf/Pipeline.hh>
#include <qpdf/Pl_Flate.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFStreamFilter.hh>

namespace pdf_import {
namespace {

// Set by Cap and cleared by take_stream_expansion_refused. It is per thread, so decodes on other
// threads do not mix, and the question must come from the thread that decoded.
thread_local bool expansion_refused = false;

// Passes on at most the cap; more marks the thread and stops the decoding
// (QPDF turns the exception into a warning about the stream).
class Cap final : public Pipeline {
 public:
  explicit Cap(Pipeline* next) : Pipeline("decoded size cap", next) {}
  void write(unsigned char const* data, size_t length) override {
    // used_ never passes the cap, so the subtraction cannot wrap. The chunk that would go over is
    // dropped whole; the next stage keeps what it already received.
    if (length > kDecodedStreamCap - used_) {
      expansion_refused = true;
      throw std::length_error("decoded stream data exceeds 64 MiB");
    }
    used_ += length;
    getNext()->write(data, length);
  }
  void finish() override { getNext()->finish(); }

 private:
  std::size_t used_ = 0;
};

// Rows of `columns` samples; each is written once complete.
class RowPipeline : public Pipeline {
 public:
  RowPipeline(const char* name, Pipeline* next, std::size_t row_bytes) : Pipeline(name, next), row_(row_bytes) {}
  void write(unsigned char const* data, size_t length) override {
    // Data may arrive in pieces cut anywhere, so a row is gathered across calls. The loop needs a
    // row_ that is not empty; setDecodeParms sees to that by refusing sizes below 1.
    while (length > 0) {
      const std::size_t take = std::min(length, row_.size() - filled_);
      std::copy(data, data + take, row_.begin() + long(filled_));
      filled_ += take;
      data += take;
      length -= take;
      if (filled_ == row_.size()) {
        emit_row();
        filled_ = 0;
      }
    }
  }
  // A last, incomplete row is dropped.
  void finish() override { getNext()->finish(); }

 protected:
  virtual void emit_row() = 0;
  std::vector<unsigned char> row_;
  std::size_t filled_ = 0;
};

// PNG predictors: each row starts with its filter type.
class PngRows final : public RowPipeline {
 public:
  PngRows(Pipeline* next, std::size_t row_bytes, std::size_t pixel_bytes)
      : RowPipeline("PNG predictor", next, row_bytes + 1), previous_(row_bytes, 0), pixel_bytes_(pixel_bytes) {}

 private:
  // Undoes the row's filter in place from left to right, so that the left neighbour is already
  // decoded when it is added. Above the first row and before the first pixel, neighbours count as
  // 0. The type byte is not passed on.
  void emit_row() override {
    const unsigned type = row_[0];
    unsigned char* current = row_.data() + 1;
    const std::size_t n = previous_.size();
    for (std::size_t i = 0; i < n; ++i) {
      const int left = i >= pixel_bytes_ ? current[i - pixel_bytes_] : 0;
      const int up = previous_[i];
      const int up_left = i >= pixel_bytes_ ? previous_[i - pixel_bytes_] : 0;
      int add = 0;
      switch (type) {
        case 0: break;
        case 1: add = left; break;
        case 2: add = up; break;
        case 3: add = (left + up) / 2; break;
        case 4: add = paeth(left, up, up_left); break;
        default: throw std::runtime_error("invalid PNG predictor row type");
      }
      // Sums wrap at 256: 200 plus 100 gives 44.
      current[i] = static_cast<unsigned char>(current[i] + add);
    }
    std::copy(current, current + n, previous_.begin());
    getNext()->write(current, n);
  }
  // Picks the neighbour closest to a + b - c, ties going to a, then b. With a = 50, b = 60, c = 52
  // the estimate is 58, the distances are 8, 2 and 6, and b is chosen.
  static int paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
  }
  std::vector<unsigned char> previous_;
  std::size_t pixel_bytes_;
};

// The TIFF predictor for 8-bit samples: each sample adds the one before it
// in the row of the same colour.
class TiffRows final : public RowPipeline {
 public:
  TiffRows(Pipeline* next, std::size_t row_bytes, std::size_t colors)
      : RowPipeline("TIFF predictor", next, row_bytes), colors_(colors) {}

 private:
  void emit_row() override {
    // The first pixel stands as it is. With three colours, 10 20 30 1 2 3 becomes 10 20 30 11 22
    // 33.
    for (std::size_t i = colors_; i < row_.size(); ++i) row_[i] = static_cast<unsigned char>(row_[i] + row_[i - colors_]);
    getNext()->write(row_.data(), row_.size());
  }
  std::size_t colors_;
};

// A missing key or a value that is no integer gives the fallback.
long long entry(QPDFObjectHandle parms, const char* key, long long fallback) {
  auto value = parms.getKey(key);
  return value.isInteger() ? value.getIntValue() : fallback;
}

class BoundedFlate final : public QPDFStreamFilter {
 public:
  // False tells QPDF that the stream cannot be decoded. With predictor 1 the other entries have no
  // effect and go unchecked; otherwise their ranges must hold, as getDecodePipeline sizes the rows
  // from them.
  bool setDecodeParms(QPDFObjectHandle parms) override {
    if (parms.isNull()) return true;
    if (!parms.isDictionary()) return false;
    predictor_ = entry(parms, "/Predictor", 1);
    colors_ = entry(parms, "/Colors", 1);
    bits_ = entry(parms, "/BitsPerComponent", 8);
    columns_ = entry(parms, "/Columns", 1);
    if (predictor_ == 1) return true;
    const bool bits_ok = bits_ == 1 || bits_ == 2 || bits_ == 4 || bits_ == 8 || bits_ == 16;
    if (colors_ < 1 || colors_ > 64 || !bits_ok || columns_ < 1 || columns_ > (1 << 24)) return false;
    // TiffRows adds whole bytes, so only 8-bit samples will do.
    if (predictor_ == 2) return bits_ == 8;
    // All of 10 to 15 lead to PngRows, since each row names its own type.
    return predictor_ >= 10 && predictor_ <= 15;
  }

  // Builds the chain from its end: inflate, cap, predictor rows if needed, next. The cap counts
  // inflated bytes ahead of the predictor, PNG type bytes included. The members own the stages, so
  // this object must outlive the decoding.
  Pipeline* getDecodePipeline(Pipeline* next) override {
    Pipeline* after_cap = next;
    if (predictor_ != 1) {
      // Rounded up to whole bytes: 10 one-bit samples take 2. Pixels smaller than a byte use a
      // distance of 1.
      const auto row_bytes = static_cast<std::size_t>((colors_ * bits_ * columns_ + 7) / 8);
      const auto pixel_bytes = static_cast<std::size_t>(std::max<long long>(1, colors_ * bits_ / 8));
      if (predictor_ == 2) {
        rows_ = std::make_unique<TiffRows>(next, row_bytes, static_cast<std::size_t>(colors_));
      } else {
        rows_ = std::make_unique<PngRows>(next, row_bytes, pixel_bytes);
      }
      after_cap = rows_.get();
    }
    cap_ = std::make_unique<Cap>(after_cap);
    inflate_ = std::make_unique<Pl_Flate>("inflate", cap_.get(), Pl_Flate::a_inflate);
    return inflate_.get();
  }

 private:
  long long predictor_ = 1, colors_ = 1, bits_ = 8, columns_ = 1;
  std::unique_ptr<Pipeline> rows_;
  std::unique_ptr<Cap> cap_;
  std::unique_ptr<Pl_Flate> inflate_;
};

// The state lives in members because a run may be split between two writes. The bytes 2 a b c 254
// x 128 give abc, then xxx (257 - 254 = 3), then the end; later bytes are ignored.
class RunLengthDecoder final : public Pipeline {
 public:
  explicit RunLengthDecoder(Pipeline* next) : Pipeline("run-length", next) {}
  void write(unsigned char const* data, size_t length) override {
    unsigned char out[256];
    for (std::size_t i = 0; i < length && !ended_; ++i) {
      const unsigned char byte = data[i];
      if (literal_left_ > 0) {
        getNext()->write(&byte, 1);
        --literal_left_;
      } else if (repeat_next_ > 0) {
        std::fill(out, out + repeat_next_, byte);
        getNext()->write(out, repeat_next_);
        repeat_next_ = 0;
      } else if (byte < 128) {
        literal_left_ = byte + 1u;
      } else if (byte > 128) {
        repeat_next_ = 257u - byte;
      } else {
        ended_ = true;
      }
    }
  }
  void finish() override { getNext()->finish(); }

 private:
  unsigned literal_left_ = 0;
  unsigned repeat_next_ = 0;
  bool ended_ = false;
};

class BoundedRunLength final : public QPDFStreamFilter {
 public:
  Pipeline* getDecodePipeline(Pipeline* next) override {
    cap_ = std::make_unique<Cap>(next);
    decoder_ = std::make_unique<RunLengthDecoder>(cap_.get());
    return decoder_.get();
  }
  bool isSpecializedCompression() override { return true; }

 private:
  std::unique_ptr<Cap> cap_;
  std::unique_ptr<RunLengthDecoder> decoder_;
};

// Turning down every set of parameters keeps QPDF from decoding the stream, so no pipeline is
// needed. This does not set expansion_refused.
class Refused final : public QPDFStreamFilter {
 public:
  bool setDecodeParms(QPDFObjectHandle) override { return false; }
  Pipeline* getDecodePipeline(Pipeline*) override { return nullptr; }
};

}  // namespace

// Each stream gets a filter of its own, as the filters hold decoding state. Streams decoded before
// this call still go through QPDF's own.
void install_bounded_stream_filters() {
  static std::once_flag once;
  std::call_once(once, [] {
    QPDF::registerStreamFilter("/FlateDecode", [] { return std::make_shared<BoundedFlate>(); });
    QPDF::registerStreamFilter("/RunLengthDecode", [] { return std::make_shared<BoundedRunLength>(); });
    QPDF::registerStreamFilter("/LZWDecode", [] { return std::make_shared<Refused>(); });
  });
}

bool take_stream_expansion_refused() { return std::exchange(expansion_refused, false); }

}  // namespace pdf_import
