// One optimisation of a scanned script as the import dialog runs it: reads
// the PDF, shrinks its large images, writes the result and prints how long
// the optimisation took. The run script times it against Ghostscript and
// reads the peak memory of the whole process.
//
// usage: pdf_import_bench IN.pdf OUT.pdf
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "logging/log.hpp"
#include "pdf_import/optimize_pdf.hpp"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s IN.pdf OUT.pdf\n", argv[0]);
    return 2;
  }
  logging::set_level(std::getenv("PDF_BENCH_DEBUG") ? spdlog::level::debug : spdlog::level::warn);
  // Read at its exact size, as the import reads a chosen file.
  pdf_import::PdfBytes bytes(std::filesystem::file_size(argv[1]));
  std::ifstream(argv[1], std::ios::binary).read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
  auto pdf = std::make_shared<const pdf_import::PdfBytes>(std::move(bytes));
  pdf_import::OptimizationHooks hooks;
  hooks.show_failure = [](const std::string&, const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
  };
  const auto started = std::chrono::steady_clock::now();
  auto result = pdf_import::optimize_pdf_for_import_blocking(pdf, hooks);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
  if (!result.rewritten) {
    std::fprintf(stderr, "the PDF was not rewritten\n");
    return 1;
  }
  std::ofstream(argv[2], std::ios::binary)
      .write(reinterpret_cast<const char*>(result.rewritten->data()), std::streamsize(result.rewritten->size()));
  std::printf("seconds=%.3f images=%zu input_bytes=%zu output_bytes=%zu\n", took.count(), result.images_replaced,
              pdf->size(), result.rewritten->size());
  return 0;
}
