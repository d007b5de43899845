#pragma once
// How texts are compared when lines and words of two script PDFs are
// aligned: white space collapsed and case folded by the shared Unicode
// table, so the core and the pages normalise byte for byte alike.
#include <string>
#include <string_view>

namespace pdf_migration {

// Splits at runs of Unicode white space, drops empty pieces, joins them
// with one space and converts the result to lower case (the full mapping,
// with the word-final form of capital sigma). Bytes that are not UTF-8 are
// kept as they are.
std::string normalize(std::string_view text);

}  // namespace pdf_migration
