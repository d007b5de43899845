// Times the cue-position migration between the generated scripts (see
// make_scripts.py) and writes what score.py and wasm_bench.mjs read:
//
//   cue_migration_bench DIR VERSION...
//
// For each revised VERSION it extracts the text layout of DIR/original.pdf
// and DIR/VERSION.pdf, aligns them and migrates DIR/cues.json, as the
// import's migration command does, keeping the fastest of three runs of each
// step. It writes DIR/out/VERSION.answer.json (the answer of the shared JSON
// entry, which the WebAssembly run must match byte for byte), the two
// layouts as JSON for that run, and prints one JSON line of timings and peak
// memory per version.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "file_struct/json_io/json_io.hpp"
#include "pdf_migration/migrate_cue_positions.hpp"
#include "pdf_migration/migration.hpp"
#include "pdf_text/pdf_document_model.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

template <class F>
double fastest_ms(int runs, F&& body) {
  double best = 1e300;
  for (int k = 0; k < runs; ++k) {
    const auto start = Clock::now();
    body();
    best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  return best;
}

pdf_migration::DocumentModel extract(const std::string& pdf) {
  const std::span bytes(reinterpret_cast<const uint8_t*>(pdf.data()), pdf.size());
  auto model = pdf_document_model::extract_document_model(bytes, {}, nullptr);
  if (!model) throw std::runtime_error(model.error());
  return std::move(*model);
}

long peak_memory_mib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024;
}

}  // namespace

int main(int argc, char** argv) try {
  if (argc < 3) {
    std::cerr << "usage: cue_migration_bench DIR VERSION...\n";
    return 2;
  }
  const fs::path dir = argv[1];
  const int runs = std::getenv("CUE_BENCH_RUNS") ? std::atoi(std::getenv("CUE_BENCH_RUNS")) : 3;
  fs::create_directories(dir / "out");
  const std::string original_pdf = read_file(dir / "original.pdf");
  const std::string cues_json = read_file(dir / "cues.json");
  auto cues = pdf_migration::read_input_cues(cues_json);
  if (!cues) throw std::runtime_error(cues.error());

  pdf_migration::DocumentModel original;
  const double extract_old_ms = fastest_ms(runs, [&] { original = extract(original_pdf); });
  const std::string original_json = file_struct::json_io::write_text(original);
  write_file(dir / "out" / "original.model.json", original_json);

  for (int k = 2; k < argc; ++k) {
    const std::string version = argv[k];
    const std::string revised_pdf = read_file(dir / (version + ".pdf"));
    pdf_migration::DocumentModel revised;
    const double extract_new_ms = fastest_ms(runs, [&] { revised = extract(revised_pdf); });
    const std::string revised_json = file_struct::json_io::write_text(revised);
    write_file(dir / "out" / (version + ".model.json"), revised_json);

    std::optional<pdf_migration::MigrationEngine> engine;
    const double align_ms = fastest_ms(runs, [&] {
      auto built = pdf_migration::MigrationEngine::new_with_progress(original, revised,
                                                                     pdf_migration::MigrationConfig::defaults(), {},
                                                                     nullptr);
      if (!built) throw std::runtime_error(built.error());
      engine.emplace(std::move(*built));
    });
    std::vector<pdf_migration::OutputCue> migrated;
    const double match_ms = fastest_ms(runs, [&] { migrated = engine->migrate_all_with_progress(*cues, {}, nullptr); });
    std::string answer;
    const double entry_ms = fastest_ms(runs, [&] {
      answer = pdf_migration::migrate_cue_positions_answer(original_json, revised_json, cues_json);
    });
    write_file(dir / "out" / (version + ".answer.json"), answer);

    nlohmann::ordered_json line;
    line["version"] = version;
    line["oldPages"] = original.pages.size();
    line["newPages"] = revised.pages.size();
    line["oldLines"] = engine->old_lines().size();
    line["newLines"] = engine->new_lines().size();
    // How much the text alone carried over, before any interpolation.
    line["matchedLines"] = engine->line_map().size();
    line["placedByText"] = std::count_if(migrated.begin(), migrated.end(),
                                         [](const pdf_migration::OutputCue& cue) { return cue.fullyMigrated; });
    line["extractOldMs"] = extract_old_ms;
    line["extractNewMs"] = extract_new_ms;
    line["alignMs"] = align_ms;
    line["matchMs"] = match_ms;
    line["jsonEntryMs"] = entry_ms;
    line["peakMemoryMiB"] = peak_memory_mib();
    std::cout << line.dump() << std::endl;
  }
  return 0;
} catch (const std::exception& e) {
  std::cerr << "cue_migration_bench: " << e.what() << "\n";
  return 1;
}
