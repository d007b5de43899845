/*
 * Reads and writes JPEGs in memory through libjpeg, whose fatal errors are turned into error
 * strings. A public function sets up a Trap and, for a decode or an encode, a job struct, then
 * hands them to a run_ function that holds the setjmp and makes the libjpeg calls. Results, row
 * buffers and the error message live in the caller, so they survive the jump. Decoding picks a
 * reduced scale from the header and pushes rows into a RowSink, and the variant that returns a
 * whole image is the same path with a collecting sink. Encoding checks the pixel buffer before
 * libjpeg reads from it.
 */
#include "pdf_import/jpeg_codec.hpp"

#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <fmt/format.h>

extern "C" {
#include <jpeglib.h>
}

namespace pdf_import {
namespace {

// A progressive JPEG is decoded once per scan; real ones have about ten.
constexpr int kMaxScans = 1000;

// libjpeg reports a fatal error by calling error_exit, which must not
// return: it jumps back to the setjmp of the function that made the call.
// Functions holding a setjmp keep no object with a destructor of their own
// beyond that point.
struct Trap {
  // Must stay the first member: trap_error_exit gets a pointer to this field and casts it to the
  // whole Trap.
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX] = {};
};

// The message is formatted before the jump because the landing code destroys the libjpeg object,
// and the text is then read from the Trap.
[[noreturn]] void trap_error_exit(j_common_ptr info) {
  auto* trap = reinterpret_cast<Trap*>(info->err);
  (*info->err->format_message)(info, trap->message);
  std::longjmp(trap->jump, 1);
}

// Warnings (damaged but decodable data) are not printed.
void ignore_message(j_common_ptr) {}

// jpeg_std_error fills in the whole table, so the two overrides have to follow it. This runs
// before the jpeg_create_ call because creation can itself fail through info.err.
void install_trap(Trap& trap, jpeg_common_struct& info) {
  info.err = jpeg_std_error(&trap.manager);
  trap.manager.error_exit = trap_error_exit;
  trap.manager.output_message = ignore_message;
}

// Ties libjpeg's progress hook to the trap of the running decode. As in Trap, the libjpeg struct
// comes first so that limit_scans can cast back from it.
struct ScanLimit {
  jpeg_progress_mgr progress;
  Trap* trap;
};

// libjpeg calls this as it works, also while jpeg_start_decompress reads the scans of a
// progressive file. Scan 1001 ends the decode the way a libjpeg error does, with a message and a
// jump, so a small file cannot demand endless passes over a big image.
void limit_scans(j_common_ptr info) {
  auto* limit = reinterpret_cast<ScanLimit*>(info->progress);
  auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
  if (decompress->input_scan_number > kMaxScans) {
    std::snprintf(limit->trap->message, sizeof limit->trap->message, "JPEG has more than %d scans", kMaxScans);
    std::longjmp(limit->trap->jump, 1);
  }
}

JpegHeader header_of(const jpeg_decompress_struct& info) {
  return {info.image_width, info.image_height, info.jpeg_color_space == JCS_GRAYSCALE,
          info.progressive_mode != 0};
}

// Rounds up, as libjpeg does for its scaled sizes: 4001 pixels at 1/8 give (4001 + 7) / 8 = 501.
// The product is taken in 64 bits so that a large size cannot wrap.
std::uint32_t scaled(std::uint32_t size, unsigned eighths) {
  return static_cast<std::uint32_t>((std::uint64_t{size} * eighths + 7) / 8);
}

// The smallest n/8 that keeps the image at least as large as asked.
unsigned covering_eighths(const JpegHeader& header, std::uint32_t min_width, std::uint32_t min_height) {
  // For a 4000x3000 image and a 1000x750 target, 1/8 gives 500x375, which is too small, and 2/8
  // gives exactly 1000x750, so the result is 2.
  for (unsigned eighths = 1; eighths < 8; ++eighths)
    if (scaled(header.width, eighths) >= min_width && scaled(header.height, eighths) >= min_height) return eighths;
  // Also the answer when the image is smaller than the target: it is never enlarged.
  return 8;
}

std::uint32_t output_channels(const JpegHeader& header) { return header.grey ? 1 : 3; }

// One row of CMYK, as Adobe writes it (inverted) or plain, to RGB.
void cmyk_row_to_rgb(const std::uint8_t* in, std::uint8_t* out, std::uint32_t width, bool inverted) {
  for (std::uint32_t x = 0; x < width; ++x, in += 4, out += 3) {
    // Both layouts are brought to the inverted sense, where 255 means no ink, so that colour times
    // black gives the RGB value directly.
    const unsigned k = inverted ? in[3] : 255u - in[3];
    for (int c = 0; c < 3; ++c) {
      const unsigned ink = inverted ? in[c] : 255u - in[c];
      // Adding 127 rounds to the nearest value: 200 and 128 give 25727 / 255 = 100. The largest
      // case, 255 and 255, gives 255, so the cast cannot overflow.
      out[c] = static_cast<std::uint8_t>((ink * k + 127) / 255);
    }
  }
}

// Inputs and results of one run_decode. The row vectors are pointers to the caller's, because a
// longjmp out of run_decode must not skip a destructor.
struct DecodeJob {
  std::span<const std::uint8_t> jpeg;
  std::uint32_t min_width;
  std::uint32_t min_height;
  std::size_t full_size_limit;
  RowSink* sink;
  bool too_large = false;
  JpegHeader header;
  ImageDimensions decoded;
  std::vector<std::uint8_t>* row;      // as libjpeg writes it
  std::vector<std::uint8_t>* rgb_row;  // after CMYK conversion
};

// Feeds the sink; false with the trap's message on a libjpeg error. Calls
// into the sink may throw: the decoder is released and the error goes on.
bool run_decode(DecodeJob& job, Trap& trap) {
  jpeg_decompress_struct info;
  ScanLimit limit{};
  install_trap(trap, *reinterpret_cast<jpeg_common_struct*>(&info));
  // Armed before the first libjpeg call. setjmp returns 0 now and 1 when the trap jumps back, with
  // the message already in the trap.
  if (setjmp(trap.jump)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  try {
    jpeg_mem_src(&info, job.jpeg.data(), static_cast<unsigned long>(job.jpeg.size()));
    jpeg_read_header(&info, TRUE);
    // Stored before the size check, since the refusal text quotes the width and height.
    job.header = header_of(info);
    // Counted at full size even when a smaller scale will be decoded, and in 64 bits: 65535 x
    // 65535 x 3 is about 12.9 billion.
    const std::uint64_t full_bytes =
        std::uint64_t{info.image_width} * info.image_height * (info.jpeg_color_space == JCS_GRAYSCALE ? 1 : 3);
    if (full_bytes > job.full_size_limit) {
      job.too_large = true;
      jpeg_destroy_decompress(&info);
      return false;
    }
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    // libjpeg can turn YCCK into CMYK but not CMYK into RGB, so four-channel images come out as
    // CMYK and are converted row by row below.
    info.out_color_space = job.header.grey ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : JCS_RGB;
    info.scale_num = covering_eighths(job.header, job.min_width, job.min_height);
    info.scale_denom = 8;
    // Twice the pixel limit, because a coefficient takes 2 bytes where a decoded sample takes one.
    // The clamp matters where long has 32 bits.
    info.mem->max_memory_to_use = static_cast<long>(std::min<std::size_t>(job.full_size_limit * 2, LONG_MAX));
    // Set after jpeg_create_decompress, which clears the struct apart from the error manager, and
    // before jpeg_start_decompress, which may already read all the scans.
    limit.progress.progress_monitor = limit_scans;
    limit.trap = &trap;
    info.progress = &limit.progress;
    jpeg_start_decompress(&info);

    // The output size and component count are settled once jpeg_start_decompress has run, so the
    // sink and the buffers are set up from here.
    job.decoded = {info.output_width, info.output_height};
    const std::uint32_t channels = cmyk ? 3 : static_cast<std::uint32_t>(info.output_components);
    job.sink->begin(info.output_width, info.output_height, channels);
    job.row->resize(std::size_t{info.output_width} * static_cast<std::size_t>(info.output_components));
    if (cmyk) job.rgb_row->resize(std::size_t{info.output_width} * 3);
    while (info.output_scanline < info.output_height) {
      JSAMPROW row = job.row->data();
      if (jpeg_read_scanlines(&info, &row, 1) != 1) continue;
      if (cmyk) {
        cmyk_row_to_rgb(job.row->data(), job.rgb_row->data(), info.output_width, info.saw_Adobe_marker != 0);
        job.sink->row(job.rgb_row->data());
      } else {
        job.sink->row(job.row->data());
      }
    }
    // libjpeg treats finishing before all rows are read as an error, so this has to come after the
    // loop.
    jpeg_finish_decompress(&info);
  } catch (...) {
    jpeg_destroy_decompress(&info);
    throw;
  }
  jpeg_destroy_decompress(&info);
  return true;
}

// Keeps every row.
class Collect final : public RowSink {
 public:
  // Reserves the whole image at once so that adding rows does not reallocate. row() relies on the
  // width and channels set here.
  void begin(std::uint32_t width, std::uint32_t height, std::uint32_t channels) override {
    image = {width, height, channels, {}};
    image.data.reserve(std::size_t{width} * height * channels);
  }
  void row(const std::uint8_t* pixels) override {
    image.data.insert(image.data.end(), pixels, pixels + std::size_t{image.width} * image.channels);
  }
  Pixels image;
};

// The setjmp pattern of run_decode without a sink. TRUE makes a stream holding only tables, with
// no image, an error.
bool run_header(std::span<const std::uint8_t> jpeg, JpegHeader& header, Trap& trap) {
  jpeg_decompress_struct info;
  install_trap(trap, *reinterpret_cast<jpeg_common_struct*>(&info));
  if (setjmp(trap.jump)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
  jpeg_read_header(&info, TRUE);
  header = header_of(info);
  jpeg_destroy_decompress(&info);
  return true;
}

// The buffer starts null, which tells jpeg_mem_dest to allocate one itself. The buffer and size
// are final once jpeg_finish_compress has run.
struct EncodeJob {
  const Pixels* image;
  int quality;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
};

bool run_encode(EncodeJob& job, Trap& trap) {
  jpeg_compress_struct info;
  install_trap(trap, *reinterpret_cast<jpeg_common_struct*>(&info));
  if (setjmp(trap.jump)) {
    jpeg_destroy_compress(&info);
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, &job.buffer, &job.size);
  const Pixels& image = *job.image;
  info.image_width = image.width;
  info.image_height = image.height;
  info.input_components = static_cast<int>(image.channels);
  info.in_color_space = image.channels == 1 ? JCS_GRAYSCALE : JCS_RGB;
  // Derives its settings from in_color_space, so the input description must be set first. It also
  // resets the quality and sampling, which is why those follow.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, job.quality, TRUE);
  // The defaults halve the chroma resolution in both directions. Factors of 1 keep every component
  // at full size.
  for (int c = 0; c < info.num_components; ++c) {
    info.comp_info[c].h_samp_factor = 1;
    info.comp_info[c].v_samp_factor = 1;
  }
  jpeg_start_compress(&info, TRUE);
  const std::size_t stride = std::size_t{image.width} * image.channels;
  while (info.next_scanline < info.image_height) {
    // libjpeg's row type is not const, but the compressor only reads the rows. next_scanline
    // advances with each row written and ends the loop.
    auto row = const_cast<JSAMPROW>(image.data.data() + stride * info.next_scanline);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return true;
}

}  // namespace

util::Expected<JpegHeader, std::string> read_jpeg_header(std::span<const std::uint8_t> jpeg) {
  Trap trap;
  JpegHeader header;
  if (!run_header(jpeg, header, trap)) return util::unexpected(std::string(trap.message));
  return header;
}

// For a progressive 4000x3000 colour image and a 1000x750 target: 2,250,000 bytes of target, a row
// of 1000 x 4 bytes and 72,000,000 bytes of coefficients, 74,254,000 in all. A baseline image has
// no coefficient part.
std::size_t decode_memory_estimate(const JpegHeader& header, std::uint32_t target_width, std::uint32_t target_height) {
  const std::size_t channels = output_channels(header);
  const unsigned eighths = covering_eighths(header, target_width, target_height);
  // Four bytes per pixel is the widest row libjpeg writes here, that of CMYK.
  const std::size_t row = std::size_t{scaled(header.width, eighths)} * 4;
  const std::size_t target = std::size_t{target_width} * target_height * channels;
  // A progressive image keeps 2 bytes per coefficient of every channel.
  const std::size_t coefficients = header.progressive ? std::size_t{header.width} * header.height * 2 * channels : 0;
  return target + row + coefficients;
}

// On an error or an exception the sink may already have had begin() and some rows, so what it
// holds then is incomplete.
util::Expected<ImageDimensions, std::string> decode_jpeg_rows(std::span<const std::uint8_t> jpeg,
                                                              std::uint32_t min_width, std::uint32_t min_height,
                                                              std::size_t full_size_limit, RowSink& sink) {
  Trap trap;
  std::vector<std::uint8_t> row, rgb_row;
  DecodeJob job{jpeg, min_width, min_height, full_size_limit, &sink, false, {}, {}, &row, &rgb_row};
  if (!run_decode(job, trap)) {
    // A refusal for size does not go through the trap, whose message is still empty, so the text
    // is made here.
    if (job.too_large)
      return util::unexpected(fmt::format("a {}x{} image needs more than {} MiB when decoded", job.header.width,
                                          job.header.height, full_size_limit >> 20));
    return util::unexpected(std::string(trap.message));
  }
  return job.decoded;
}

util::Expected<Pixels, std::string> decode_jpeg_covering(std::span<const std::uint8_t> jpeg, std::uint32_t min_width,
                                                         std::uint32_t min_height, std::size_t full_size_limit) {
  Collect collect;
  auto decoded = decode_jpeg_rows(jpeg, min_width, min_height, full_size_limit, collect);
  if (!decoded) return util::unexpected(std::move(decoded.error()));
  return std::move(collect.image);
}

util::Expected<std::vector<std::uint8_t>, std::string> encode_baseline_jpeg(const Pixels& image, int quality) {
  // JPEG stores width and height in 16 bits, and an empty image cannot be encoded.
  if (image.width < 1 || image.width > 65535 || image.height < 1 || image.height > 65535)
    return util::unexpected(fmt::format("image size {}x{} is outside 1 to 65535", image.width, image.height));
  // run_encode computes row pointers from the width, height and channels without looking at the
  // buffer's length, so a mismatch would read out of bounds.
  if ((image.channels != 1 && image.channels != 3) ||
      image.data.size() != std::size_t{image.width} * image.height * image.channels)
    return util::unexpected(std::string("pixel buffer does not match the image size"));
  Trap trap;
  EncodeJob job{&image, quality, nullptr, 0};
  const bool done = run_encode(job, trap);
  std::vector<std::uint8_t> bytes;
  if (done) bytes.assign(job.buffer, job.buffer + job.size);
  std::free(job.buffer);
  if (!done) return util::unexpected(std::string(trap.message));
  return bytes;
}

}  // namespace pdf_import
