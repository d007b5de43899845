#pragma once
// Where records are written: compact JSON text (TextSink) or a JSON value
// with insertion-ordered objects (ValueSink). Both get the same calls, so
// both forms have the same keys in the same order.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace file_struct::json_io {

class Sink {
 public:
  virtual ~Sink() = default;
  virtual void write_null() = 0;
  virtual void write_bool(bool value) = 0;
  virtual void write_unsigned(uint64_t value) = 0;
  virtual void write_signed(int64_t value) = 0;
  // A 32-bit float: its own shortest digits in text, widened exactly in a
  // value. Not-finite numbers are written as null.
  virtual void write_f32(float value) = 0;
  virtual void write_f64(double value) = 0;
  virtual void write_string(std::string_view value) = 0;
  virtual void begin_array() = 0;
  virtual void end_array() = 0;
  virtual void begin_object() = 0;
  virtual void write_key(std::string_view key) = 0;
  virtual void end_object() = 0;
};

class TextSink final : public Sink {
 public:
  explicit TextSink(std::string& out) : out_(out) {}
  void write_null() override;
  void write_bool(bool value) override;
  void write_unsigned(uint64_t value) override;
  void write_signed(int64_t value) override;
  void write_f32(float value) override;
  void write_f64(double value) override;
  void write_string(std::string_view value) override;
  void begin_array() override;
  void end_array() override;
  void begin_object() override;
  void write_key(std::string_view key) override;
  void end_object() override;

 private:
  void before_value();
  std::string& out_;
  std::vector<bool> first_;  // per open array or object: nothing written yet
  bool after_key_ = false;
};

class ValueSink final : public Sink {
 public:
  void write_null() override;
  void write_bool(bool value) override;
  void write_unsigned(uint64_t value) override;
  void write_signed(int64_t value) override;
  void write_f32(float value) override;
  void write_f64(double value) override;
  void write_string(std::string_view value) override;
  void begin_array() override;
  void end_array() override;
  void begin_object() override;
  void write_key(std::string_view key) override;
  void end_object() override;

  nlohmann::ordered_json take() { return std::move(root_); }

 private:
  nlohmann::ordered_json* place(nlohmann::ordered_json value);
  nlohmann::ordered_json root_;
  std::vector<nlohmann::ordered_json*> open_;
  std::string key_;
};

// JSON string text with the escapes of the writer: quote, backslash and
// control characters; everything else, non-ASCII included, as it is.
void append_json_string(std::string& out, std::string_view value);

}  // namespace file_struct::json_io
