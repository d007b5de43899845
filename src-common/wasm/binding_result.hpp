#pragma once
// Every function the pages' module exports answers with one JSON text:
// {"ok": value} or {"error": "text"}. The TypeScript side unwraps it, so no
// exception ever crosses into JavaScript.
#include <exception>
#include <string>

#include <nlohmann/json.hpp>

namespace bindings {

inline std::string ok(nlohmann::ordered_json value) {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  out["ok"] = std::move(value);
  return out.dump();
}

inline std::string error(const std::string& text) {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  out["error"] = text;
  return out.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// Runs `body` and turns any escaping exception into an error answer.
template <class Body>
std::string guarded(Body&& body) {
  try {
    return body();
  } catch (const std::exception& e) {
    return error(e.what());
  } catch (...) {
    return error("An unexpected error occurred");
  }
}

}  // namespace bindings
