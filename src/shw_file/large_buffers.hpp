#pragma once
// A large show's file text and its script PDF are buffers of tens of
// megabytes each. Most of the time of reading one goes to the system giving
// the process fresh pages (it clears each as it is first touched) and to
// decoding the PDF's base64 text: both are split over a few threads here.
#include <cstddef>
#include <string_view>

#include "shw_file/script_pdf.hpp"
#include "util/expected.hpp"

namespace shw_file {

// Has the system provide the pages of [data, data + size) now, writable, on
// a few threads. Only a hint: where the system cannot, the pages come as
// they are first touched, as usual.
void provide_pages(void* data, std::size_t size);

// The same as util::base64_decode, with the same error texts; a large text
// is decoded in parts side by side.
util::Expected<PdfBytes, std::string> decode_pdf_base64(std::string_view text);

}  // namespace shw_file
