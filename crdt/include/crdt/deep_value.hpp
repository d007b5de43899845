#pragma once
// Walking a document's deep value: every visible root container with all
// nested containers resolved. Writers (JSON text, nlohmann JSON, the
// bindings) implement the visitor; the library walks.
#include <cstdint>
#include <string_view>

namespace crdt {

class DeepVisitor {
 public:
  virtual ~DeepVisitor() = default;
  virtual void null() = 0;
  virtual void boolean(bool value) = 0;
  virtual void integer(std::int64_t value) = 0;
  virtual void number(double value) = 0;
  virtual void string(std::string_view value) = 0;
  virtual void begin_map(std::size_t size) = 0;
  virtual void key(std::string_view key) = 0;
  virtual void end_map() = 0;
  virtual void begin_list(std::size_t size) = 0;
  virtual void end_list() = 0;
};

}  // namespace crdt
