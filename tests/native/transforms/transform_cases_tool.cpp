// Native half of the byte-identity check of the transforms:
//   transform_cases_tool TABLE
// prints the JSON array of every case's answer, which the WebAssembly test
// module must give byte for byte (web/src/common/transforms.test.ts).
#include <fstream>
#include <iostream>
#include <sstream>

#include "case_runner.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: transform_cases_tool TABLE\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << "cannot open " << argv[1] << "\n";
    return 2;
  }
  std::stringstream text;
  text << in.rdbuf();
  std::cout << transform_cases::all_answers(text.str());
  return 0;
}
