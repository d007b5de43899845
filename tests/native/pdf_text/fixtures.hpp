#pragma once
// The PDFs make_fixtures.py writes into the build tree.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

inline std::vector<uint8_t> fixture(const std::string& name) {
  std::ifstream in(std::string(PDF_TEXT_FIXTURES) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
