#pragma once
// Compact JSON text of a deep value. Doubles are written so that they read
// back as the same double and stay doubles (3.0, not 3); NaN and infinities,
// which JSON cannot hold, become null.
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

#include "crdt/deep_value.hpp"

namespace crdt::detail {

class JsonTextWriter final : public DeepVisitor {
 public:
  JsonTextWriter() = default;
  // Hands the text to `sink` whenever some kilobytes have gathered, and on flush().
  explicit JsonTextWriter(const std::function<void(std::string_view)>* sink) : sink_(sink) {}
  std::string take() { return std::move(out_); }
  void flush() {
    if (sink_ && !out_.empty()) (*sink_)(out_);
    out_.clear();
  }
  void null() override { value("null"); }
  void boolean(bool v) override { value(v ? "true" : "false"); }
  void integer(std::int64_t v) override { value(std::to_string(v)); }
  void number(double v) override;
  void string(std::string_view v) override {
    separate();
    quote(v);
  }
  void begin_map(std::size_t) override {
    separate();
    out_ += '{';
    first_ = true;
  }
  void key(std::string_view k) override {
    separate();
    quote(k);
    out_ += ':';
    after_key_ = true;
  }
  void end_map() override {
    out_ += '}';
    first_ = false;
  }
  void begin_list(std::size_t) override {
    separate();
    out_ += '[';
    first_ = true;
  }
  void end_list() override {
    out_ += ']';
    first_ = false;
  }

 private:
  void value(std::string_view text) {
    separate();
    out_ += text;
  }
  void separate() {
    if (sink_ && out_.size() >= kPieceBytes) flush();
    if (after_key_) {
      after_key_ = false;
    } else if (!first_) {
      out_ += ',';
    }
    first_ = false;
  }
  void quote(std::string_view s);
  void escape(unsigned char c);
  static constexpr std::size_t kPieceBytes = 64 * 1024;
  const std::function<void(std::string_view)>* sink_ = nullptr;
  std::string out_;
  bool first_ = true;
  bool after_key_ = false;
};

// Shortest text that reads back as the same double.
std::string format_double(double v);

}  // namespace crdt::detail
