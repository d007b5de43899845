#pragma once
// The deep value as nlohmann::ordered_json, for native users. Header-only so
// that the library itself does not depend on nlohmann (the WebAssembly build
// uses the JSON text instead).
#include <nlohmann/json.hpp>
#include <vector>

#include "crdt/document.hpp"

namespace crdt {

namespace detail {
class OrderedJsonBuilder final : public DeepVisitor {
 public:
  nlohmann::ordered_json take() { return std::move(result_); }
  void null() override { put(nullptr); }
  void boolean(bool v) override { put(v); }
  void integer(std::int64_t v) override { put(v); }
  void number(double v) override { put(v); }
  void string(std::string_view v) override { put(std::string(v)); }
  void begin_map(std::size_t) override { open(nlohmann::ordered_json::object()); }
  void key(std::string_view k) override { key_ = std::string(k); }
  void end_map() override { close(); }
  void begin_list(std::size_t) override { open(nlohmann::ordered_json::array()); }
  void end_list() override { close(); }

 private:
  void put(nlohmann::ordered_json v) {
    if (stack_.empty()) {
      result_ = std::move(v);
    } else if (stack_.back().is_object()) {
      stack_.back()[key_] = std::move(v);
    } else {
      stack_.back().push_back(std::move(v));
    }
  }
  void open(nlohmann::ordered_json v) {
    keys_.push_back(key_);
    stack_.push_back(std::move(v));
  }
  void close() {
    nlohmann::ordered_json done = std::move(stack_.back());
    stack_.pop_back();
    key_ = std::move(keys_.back());
    keys_.pop_back();
    put(std::move(done));
  }
  nlohmann::ordered_json result_;
  std::vector<nlohmann::ordered_json> stack_;
  std::vector<std::string> keys_;
  std::string key_;
};
}  // namespace detail

// One object with a member per visible root container.
inline nlohmann::ordered_json to_json(const Document& doc) {
  detail::OrderedJsonBuilder builder;
  doc.visit_deep(builder);
  return builder.take();
}

}  // namespace crdt
