#pragma once
// QPDF unpacks cross-reference and object streams whole in memory, so a few
// compressed bytes that expand without end would take all of it. These
// stream filters replace QPDF's own for the expanding encodings: Flate (with
// its predictors) and run-length stop at a fixed size, and LZW, which no
// writer uses for such streams nowadays, is not unpacked at all.
#include <cstddef>

namespace pdf_import {

inline constexpr std::size_t kDecodedStreamCap = std::size_t{64} << 20;

// Registers the filters with QPDF for the whole process (once).
void install_bounded_stream_filters();

// Whether a stream was cut at the cap on this thread since the last call.
bool take_stream_expansion_refused();

}  // namespace pdf_import
