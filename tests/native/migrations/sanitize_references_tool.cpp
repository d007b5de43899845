// Native half of the byte-identity check of the pages' reference repair:
//   sanitize_references_tool FILE
// prints the answer the WebAssembly export gives for the show text in FILE.
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "file_struct/migrations/sanitize_json.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: sanitize_references_tool FILE\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << "cannot open " << argv[1] << "\n";
    return 2;
  }
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::cout << file_struct::sanitize_show_file_references_answer(text);
  return 0;
}
