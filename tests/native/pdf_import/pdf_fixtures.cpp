/*
 * Makes PDFs and JPEGs for the tests and reads results back with outside programs and the qpdf
 * library. A scan starts as generated noise, is encoded by cjpeg and gets into a PDF through
 * img2pdf or through RawPdf, which numbers objects as they are added and works out offsets only
 * when its bytes are asked for. Files pass through a Scratch directory under mostly fixed names,
 * so a later call overwrites an earlier one's files and calls that share a directory must not
 * overlap. A failing tool throws, except in run_tool and qpdf_check, which leave the status to the
 * caller.
 */
#include "pdf_fixtures.hpp"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include <fmt/format.h>

// POSIX leaves this declaration to the program. Passing it on gives the child the environment of
// the test.
extern char** environ;

namespace pdf_fixtures {

// Runs a program found through PATH and waits for it. Standard output and standard error go into
// one pipe and come back mixed in output. If the program cannot be started, the result has no
// output and the status ToolRun begins with.
ToolRun run_tool(const std::vector<std::string>& argv) {
  int pipe_ends[2];
  if (::pipe(pipe_ends) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], 1);
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], 2);
  // The child has no use for the reading end; the writing end lives on as its descriptors 1 and 2.
  posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
  std::vector<char*> args;
  // The spawn call wants char* but does not change the strings. They are not copied, so argv has
  // to stay alive until the call is done.
  for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t child = 0;
  const int spawned = posix_spawnp(&child, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_ends[1]);
  ToolRun run;
  char buffer[4096];
  // The end of the output is seen only when every writing end is closed, so the parent closes its
  // own before this loop. Reading comes before waiting, because a child with much to say would
  // block on a full pipe and never exit.
  for (ssize_t n; (n = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0;) run.output.append(buffer, std::size_t(n));
  ::close(pipe_ends[0]);
  if (spawned != 0) return run;
  int status = 0;
  ::waitpid(child, &status, 0);
  // A program killed by a signal has no exit code; -1 keeps it from passing for a success.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// A file that cannot be opened gives empty bytes, not an exception.
Bytes read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

void write_file(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

pdf_import::SharedPdf shared(Bytes bytes) { return std::make_shared<const Bytes>(std::move(bytes)); }

Scratch::Scratch() {
  std::random_device random;
  // The random number keeps test programs that run side by side out of each other's directories.
  path_ = std::filesystem::temp_directory_path() / ("orvelle-pdf-test-" + std::to_string(random()));
  std::filesystem::create_directories(path_);
}

Scratch::~Scratch() {
  // The error code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

namespace {

void require(const ToolRun& run, const std::string& what) {
  if (run.status != 0) throw std::runtime_error(what + " failed: " + run.output);
}

// Draws a page as a binary PGM or PPM: bands of text-like blocks on light paper, with noise over
// everything so that the JPEG gets a realistic size. The same ScanImage gives the same bytes.
Bytes ppm(const ScanImage& image) {
  const std::uint32_t channels = image.grey ? 1 : 3;
  const std::string header = fmt::format("{}\n{} {}\n255\n", image.grey ? "P5" : "P6", image.width, image.height);
  Bytes out(header.begin(), header.end());
  const std::size_t stride = std::size_t{image.width} * channels;
  out.resize(out.size() + stride * image.height);
  // Taken only after the resize, which may move the buffer.
  std::uint8_t* pixel = out.data() + header.size();
  // Noise from a table, so that making a large page stays quick.
  std::minstd_rand random(image.seed);
  std::vector<std::uint8_t> noise(65536);
  for (auto& n : noise) n = std::uint8_t(random() % 32);
  // Sixty bands to a page, but never thinner than 8 rows. At a height of 6000 a band has 100 rows.
  const std::uint32_t line_height = std::max<std::uint32_t>(8, image.height / 60);
  for (std::uint32_t y = 0; y < image.height; ++y) {
    // Odd bands carry text and leave their top quarter blank. With bands of 100 rows, the first
    // text covers rows 126 to 199.
    const bool text_row = (y / line_height) % 2 == 1 && (y % line_height) > line_height / 4;
    for (std::uint32_t x = 0; x < image.width; ++x) {
      // The mask wraps the index to the 65536 entries of the table. The factors set neighbouring
      // rows far apart in it, so the noise does not line up.
      const std::uint8_t n = noise[(x * 31u + y * 977u + image.seed) & 0xffff];
      // Columns are grouped in blocks of 23 pixels, of which five in seven carry ink; the last
      // test punches holes into them.
      const bool ink = text_row && ((x / 23 + y / line_height + image.seed) % 7) < 5 && (x * 7 + y) % 11 < 8;
      // Noise is 0 to 31, so ink lies between 40 and 71 and paper between 230 and 245. Neither
      // leaves the range of a byte, even with the 6 taken off for blue.
      const std::uint8_t value = ink ? std::uint8_t(40 + n) : std::uint8_t(230 + n / 2);
      for (std::uint32_t c = 0; c < channels; ++c) *pixel++ = c == 2 ? std::uint8_t(value - 6) : value;
    }
  }
  return out;
}

}  // namespace

Bytes scan_jpeg(const Scratch& scratch, const ScanImage& image) {
  // Named by seed, so JPEGs with different seeds can lie side by side, while using a seed again
  // overwrites the earlier file.
  const auto input = scratch.file(fmt::format("scan-{}.ppm", image.seed));
  const auto output = scratch.file(fmt::format("scan-{}.jpg", image.seed));
  write_file(input, ppm(image));
  std::vector<std::string> argv{"cjpeg", "-quality", std::to_string(image.quality)};
  // Halves the chroma both ways. A grey image has no chroma to sample.
  if (!image.grey) argv.insert(argv.end(), {"-sample", "2x2"});
  argv.insert(argv.end(), {"-outfile", output.string(), input.string()});
  require(run_tool(argv), "cjpeg");
  // The raw picture is large, 72 MB for a colour page of 4000 x 6000, so it does not wait for the
  // directory to be removed.
  std::filesystem::remove(input);
  return read_file(output);
}

Bytes img2pdf(const Scratch& scratch, const std::vector<Bytes>& jpegs) {
  std::vector<std::string> argv{"img2pdf"};
  for (std::size_t i = 0; i < jpegs.size(); ++i) {
    // The index names the file and the argument order sets the page order, so jpegs[0] becomes the
    // first page.
    const auto path = scratch.file(fmt::format("page-{}.jpg", i));
    write_file(path, jpegs[i]);
    argv.push_back(path.string());
  }
  const auto output = scratch.file("scan.pdf");
  argv.insert(argv.end(), {"-o", output.string()});
  require(run_tool(argv), "img2pdf");
  return read_file(output);
}

Bytes text_pdf(const Scratch& scratch, const std::vector<std::vector<std::string>>& pages) {
  std::string program = "%!PS\n/Helvetica findfont 11 scalefont setfont\n";
  for (const auto& lines : pages) {
    int y = 740;
    for (const auto& line : lines) {
      // The line goes between the parentheses of a PostScript string as it is, so it must hold no
      // backslash and no unmatched parenthesis.
      program += fmt::format("72 {} moveto ({}) show\n", y, line);
      y -= 14;
    }
    program += "showpage\n";
  }
  const auto input = scratch.file("text.ps");
  const auto output = scratch.file("text.pdf");
  write_file(input, Bytes(program.begin(), program.end()));
  require(run_tool({"gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pdfwrite", "-sPAPERSIZE=letter",
                    "-sOutputFile=" + output.string(), input.string()}),
          "gs");
  return read_file(output);
}

RawPdf::RawPdf() {
  // Objects 1 and 2 are fixed as catalog and page tree, since other objects and the trailer refer
  // to them by number. The first object added later is therefore 3.
  objects_.push_back("<< /Type /Catalog /Pages 2 0 R >>");
  objects_.push_back("");  // the page tree, written last
}

int RawPdf::add_object(const std::string& body) {
  objects_.push_back(body);
  // Numbers start at 1, so the size after adding is the number of the new object.
  return int(objects_.size());
}

// A length passed in is written as it stands in place of the byte count, so a test can use a
// reference or a number that does not match. The data is written in full either way.
int RawPdf::add_stream(const std::string& entries, const Bytes& data, const std::string* length) {
  std::string body = "<< " + entries + " /Length " + (length ? *length : std::to_string(data.size())) +
                     " >>\nstream\n";
  body.append(data.begin(), data.end());
  // The line break before endstream is not part of the data and is not counted in /Length.
  body += "\nendstream";
  return add_object(body);
}

// Adds two objects, the content stream and then the page, and returns the page's number. Pages
// appear in the order in which they were added.
int RawPdf::add_page(const std::string& content, const std::string& resources) {
  const int contents = add_stream("", Bytes(content.begin(), content.end()));
  const int page = add_object(fmt::format(
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents {} 0 R /Resources {} >>", contents, resources));
  pages_.push_back(page);
  return page;
}

// Writes the objects in number order with a classic cross-reference table. It also refills
// offsets_, which bytes_with_xref_stream() reads afterwards.
Bytes RawPdf::bytes() const {
  std::string kids;
  for (int page : pages_) kids += fmt::format("{} 0 R ", page);
  std::string out = "%PDF-1.7\n%\xe2\xe3\xcf\xd3\n";
  offsets_.clear();
  for (std::size_t i = 0; i < objects_.size(); ++i) {
    const int number = int(i + 1);
    // Recorded before the object is appended, so that it points at the object's number. Object 1
    // starts at 15, right after the two header lines.
    offsets_[number] = out.size();
    // The page tree is made up here because its list of pages is known only after the last one was
    // added.
    const std::string body =
        number == 2 ? fmt::format("<< /Type /Pages /Kids [{}] /Count {} >>", kids, pages_.size()) : objects_[i];
    out += fmt::format("{} 0 obj\n{}\nendobj\n", number, body);
  }
  const std::size_t xref = out.size();
  out += fmt::format("xref\n0 {}\n0000000000 65535 f \n", objects_.size() + 1);
  // A row must be exactly 20 bytes, which is why a space precedes the line break. Rows carry no
  // object number, so they have to come in number order from 1.
  for (const auto& [number, offset] : offsets_) out += fmt::format("{:010} 00000 n \n", offset);
  out += fmt::format("trailer\n<< /Size {} /Root 1 0 R >>\nstartxref\n{}\n%%EOF\n", objects_.size() + 1, xref);
  return Bytes(out.begin(), out.end());
}

// Describes the objects in a cross-reference stream. compressed maps an object to the object
// stream that holds it. xref_data turns the finished table into the bytes stored, and xref_filter
// is the dictionary text that must match what it did.
Bytes RawPdf::bytes_with_xref_stream(const std::map<int, int>& compressed,
                                     const std::function<Bytes(Bytes)>& xref_data,
                                     const std::string& xref_filter) const {
  // Must come first, because the offsets used below are those this call records.
  Bytes full = bytes();
  // Everything before the classic table stays; the table gives way.
  const std::string text(full.begin(), full.end());
  const std::size_t table = text.rfind("xref\n");
  std::string out = text.substr(0, table);
  const int xref_object = int(objects_.size()) + 1;
  Bytes entries;
  // Appends one 7-byte row in the widths given by /W [1 4 2], high byte first. put(1, 300, 0)
  // writes 1, then 0 0 1 44, then 0 0.
  auto put = [&entries](int type, std::uint32_t field2, std::uint16_t field3) {
    entries.push_back(std::uint8_t(type));
    for (int shift = 24; shift >= 0; shift -= 8) entries.push_back(std::uint8_t(field2 >> shift));
    entries.push_back(std::uint8_t(field3 >> 8));
    entries.push_back(std::uint8_t(field3));
  };
  put(0, 0, 65535);
  for (int number = 1; number < xref_object; ++number) {
    auto in_stream = compressed.find(number);
    if (in_stream != compressed.end()) {
      // For type 2 the fields are the number of the object stream and the index in it. The index
      // is always 0, so an object listed in compressed has to be the first in its stream.
      put(2, std::uint32_t(in_stream->second), 0);
    } else {
      put(1, std::uint32_t(offsets_.at(number)), 0);
    }
  }
  // The cross-reference stream lists itself too, at the place where it is about to start, so
  // nothing may be appended to out before start is taken below.
  put(1, std::uint32_t(out.size()), 0);
  const Bytes stored = xref_data(entries);
  const std::size_t start = out.size();
  out += fmt::format("{} 0 obj\n<< /Type /XRef /Size {} /W [1 4 2] /Root 1 0 R {} /Length {} >>\nstream\n",
                     xref_object, xref_object + 1, xref_filter, stored.size());
  out.append(stored.begin(), stored.end());
  out += fmt::format("\nendstream\nendobj\nstartxref\n{}\n%%EOF\n", start);
  return Bytes(out.begin(), out.end());
}

int add_image_page(RawPdf& pdf, int image_object) {
  // An image is drawn into a unit square; the matrix stretches it over the whole 612 x 792 page.
  return pdf.add_page("q 612 0 0 792 0 0 cm /Im0 Do Q", fmt::format("<< /XObject << /Im0 {} 0 R >> >>", image_object));
}

// A 16 x 16 JPEG filled up with zeros to the length asked for. A length below its own size leaves
// it whole, so 0 gives the plain JPEG.
Bytes padded_jpeg(std::size_t length, bool grey) {
  // Both JPEGs are made once per test program, on the first call, since each takes a run of cjpeg.
  // Callers get copies they may change.
  static Scratch scratch;
  static const Bytes colour = scan_jpeg(scratch, {16, 16, false, 90, 7});
  static const Bytes grey_jpeg = scan_jpeg(scratch, {16, 16, true, 90, 8});
  Bytes out = grey ? grey_jpeg : colour;
  if (out.size() < length) out.resize(length, 0);
  return out;
}

std::string pdf_text(const Scratch& scratch, const Bytes& pdf) {
  const auto input = scratch.file("text-of.pdf");
  write_file(input, pdf);
  // The dash sends the text to standard output. Messages of the tool would be mixed into it, as
  // run_tool joins both streams.
  auto run = run_tool({"pdftotext", input.string(), "-"});
  require(run, "pdftotext");
  return run.output;
}

int pdf_page_count(const Bytes& pdf) {
  Scratch scratch;
  const auto input = scratch.file("count.pdf");
  write_file(input, pdf);
  auto run = run_tool({"qpdf", "--show-npages", input.string()});
  require(run, "qpdf --show-npages");
  // stoi stops at the line break after the number and throws if the output does not begin with
  // one.
  return std::stoi(run.output);
}

}  // namespace pdf_fixtures

#include <qpdf/QPDF.hh>

namespace pdf_fixtures {

// Lists the image streams of a PDF with their dictionaries and still encoded data. A missing or
// mistyped number comes back as -1 and a filter or colour space that is not a name as an empty
// string, so a test sees it as a mismatch.
std::vector<StoredImage> stored_images(const Bytes& pdf) {
  QPDF qpdf;
  qpdf.setSuppressWarnings(true);
  // The library reads from this memory without copying it, so pdf has to live as long as the QPDF
  // object. The results are copies and may outlive both.
  qpdf.processMemoryFile("test", reinterpret_cast<const char*>(pdf.data()), pdf.size());
  std::vector<StoredImage> images;
  for (auto object : qpdf.getAllObjects()) {
    if (!object.isStream() || !object.getDict().getKey("/Subtype").isNameAndEquals("/Image")) continue;
    auto dict = object.getDict();
    StoredImage image;
    image.object = object.getObjectID();
    image.width = dict.getKey("/Width").isInteger() ? dict.getKey("/Width").getIntValue() : -1;
    image.height = dict.getKey("/Height").isInteger() ? dict.getKey("/Height").getIntValue() : -1;
    image.bits = dict.getKey("/BitsPerComponent").isInteger() ? dict.getKey("/BitsPerComponent").getIntValue() : -1;
    image.colour_space = dict.getKey("/ColorSpace").isName() ? dict.getKey("/ColorSpace").getName() : "";
    image.filter = dict.getKey("/Filter").isName() ? dict.getKey("/Filter").getName() : "";
    image.has_decode_parms = dict.hasKey("/DecodeParms");
    // What is left, /Type and /Subtype among it, is kept as PDF text for comparison. /Length is
    // skipped because it changes with the data.
    for (const auto& key : dict.getKeys())
      if (key != "/Width" && key != "/Height" && key != "/BitsPerComponent" && key != "/ColorSpace" &&
          key != "/Filter" && key != "/DecodeParms" && key != "/Length")
        image.other_entries[key] = dict.getKey(key).unparse();
    // The raw data is the JPEG as stored, so it can be handed to djpeg as a file.
    auto data = object.getRawStreamData();
    image.data.assign(data->getBuffer(), data->getBuffer() + data->getSize());
    images.push_back(std::move(image));
  }
  return images;
}

std::string djpeg_header(const Scratch& scratch, const Bytes& jpeg) {
  const auto input = scratch.file("image.jpg");
  const auto output = scratch.file("image.pnm");
  write_file(input, jpeg);
  require(run_tool({"djpeg", "-pnm", "-outfile", output.string(), input.string()}), "djpeg");
  const Bytes pnm = read_file(output);
  // The header stands at the very start, and 32 bytes are enough for it, as in P6, 1067 1600.
  std::string text(pnm.begin(), pnm.begin() + long(std::min<std::size_t>(pnm.size(), 32)));
  std::string kind, width, height;
  std::istringstream fields(text);
  // Extraction splits at any white space, so line breaks and spaces in the header give the same
  // three fields.
  fields >> kind >> width >> height;
  return kind + " " + width + " " + height;
}

Bytes merge_pdfs(const Scratch& scratch, const std::vector<Bytes>& pdfs) {
  // Starting from an empty document means that the result takes its pages from the listed files
  // alone; the -- below ends that list.
  std::vector<std::string> argv{"qpdf", "--empty", "--pages"};
  for (std::size_t i = 0; i < pdfs.size(); ++i) {
    const auto path = scratch.file(fmt::format("part-{}.pdf", i));
    write_file(path, pdfs[i]);
    argv.push_back(path.string());
  }
  const auto output = scratch.file("merged.pdf");
  argv.insert(argv.end(), {"--", output.string()});
  require(run_tool(argv), "qpdf --pages");
  return read_file(output);
}

// Does not throw on a bad PDF, so that a test can check the status itself and show the output.
ToolRun qpdf_check(const Scratch& scratch, const Bytes& pdf) {
  const auto input = scratch.file("check.pdf");
  write_file(input, pdf);
  return run_tool({"qpdf", "--check", input.string()});
}

}  // namespace pdf_fixtures
