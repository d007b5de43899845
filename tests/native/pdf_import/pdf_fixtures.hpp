#pragma once
// PDFs made while the tests run: page images written as PPM, encoded by
// cjpeg and wrapped by img2pdf as a scanner's software would; text pages set
// by Ghostscript; and small hand-written PDFs whose every byte a case
// decides (image dictionaries, broken cross-references, lying lengths).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "pdf_import/import_jobs.hpp"

namespace pdf_fixtures {

using Bytes = std::vector<std::uint8_t>;

struct ToolRun {
  int status = -1;
  std::string output;  // stdout and stderr together
};

// Runs a program found on PATH and waits for it.
ToolRun run_tool(const std::vector<std::string>& argv);

Bytes read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, const Bytes& bytes);
pdf_import::SharedPdf shared(Bytes bytes);

// A folder of its own for one test, removed afterwards.
class Scratch {
 public:
  Scratch();
  ~Scratch();
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  std::filesystem::path file(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// A page scan: light paper with dark lines of "text" and some noise, so
// that it compresses like a real scan.
struct ScanImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool grey = false;
  int quality = 90;
  std::uint32_t seed = 1;
};

// A JPEG of the scan made by cjpeg (4:2:0 for colour, as scanners write).
Bytes scan_jpeg(const Scratch& scratch, const ScanImage& image);
// One page per JPEG, as img2pdf wraps them.
Bytes img2pdf(const Scratch& scratch, const std::vector<Bytes>& jpegs);
// One page per entry, each a list of text lines, set by Ghostscript.
Bytes text_pdf(const Scratch& scratch, const std::vector<std::vector<std::string>>& pages);

// A hand-written PDF: objects in order, numbered from 1, then the
// cross-reference table and trailer. Object 1 is the catalogue and 2 the
// page tree; pages are added with their content and resources.
class RawPdf {
 public:
  RawPdf();
  // Adds an object whose text goes between "N 0 obj" and "endobj".
  int add_object(const std::string& body);
  // A stream with its dictionary's entries (without << >>); /Length is
  // added unless `length` gives the text to write there.
  int add_stream(const std::string& entries, const Bytes& data, const std::string* length = nullptr);
  // A page that draws the content stream with the resources dictionary.
  int add_page(const std::string& content, const std::string& resources);
  Bytes bytes() const;
  // The same objects behind a cross-reference stream: each object named in
  // `compressed` is entry 0 of the object stream given with it; `xref_data`
  // turns the stream's table (7 bytes per object) into what is stored,
  // under the filter entries given.
  Bytes bytes_with_xref_stream(const std::map<int, int>& compressed, const std::function<Bytes(Bytes)>& xref_data,
                               const std::string& xref_filter) const;
  // Byte offset of each object, by number.
  const std::map<int, std::size_t>& offsets() const { return offsets_; }

 private:
  std::vector<std::string> objects_;
  std::vector<int> pages_;
  mutable std::map<int, std::size_t> offsets_;
};

// A page showing the image XObject (an object number) full size.
int add_image_page(RawPdf& pdf, int image_object);

// A small JPEG (16 x 16) followed by zeros to `length` bytes: it opens as a
// JPEG whatever its dictionary says its size is.
Bytes padded_jpeg(std::size_t length, bool grey = false);

// The text MuPDF's command-line tool extracts (independent of our scan).
std::string pdf_text(const Scratch& scratch, const Bytes& pdf);
int pdf_page_count(const Bytes& pdf);

}  // namespace pdf_fixtures

namespace pdf_fixtures {

// What an image object of a PDF holds, read with QPDF.
struct StoredImage {
  int object = 0;
  long long width = 0;
  long long height = 0;
  long long bits = 0;
  std::string colour_space;  // the name, or "" when it is no name
  std::string filter;        // likewise
  bool has_decode_parms = false;
  std::map<std::string, std::string> other_entries;  // unparsed
  Bytes data;                                        // as stored
};
std::vector<StoredImage> stored_images(const Bytes& pdf);

// What djpeg makes of a JPEG: "P6 1067 1600" (colour) or "P5 ..." (grey).
std::string djpeg_header(const Scratch& scratch, const Bytes& jpeg);

// Merges PDFs page by page with qpdf.
Bytes merge_pdfs(const Scratch& scratch, const std::vector<Bytes>& pdfs);
// qpdf --check's exit status and report.
ToolRun qpdf_check(const Scratch& scratch, const Bytes& pdf);

}  // namespace pdf_fixtures
