/*
 * Flattens a document's pages into one sequence of lines, either as pointers into the model or as
 * lines moved out of it, and describes the model's types for JSON. Both ways skip lines without
 * words and keep the same order, so an index means the same line in either result.
 */
#include "pdf_migration/document_model.hpp"

namespace pdf_migration {

// A word's own white space stays beside the separator: "TO " and "BE" give two spaces between
// them. A line without words gives an empty string.
std::string ExtractedLine::text() const {
  std::string out;
  for (size_t i = 0; i < words.size(); ++i) {
    if (i > 0) out += ' ';
    out += words[i].text;
  }
  return out;
}

// The pointers refer into pages and hold only while the model lives and its vectors are unchanged.
// Word counts of 3, 0 and 2 on one page and 1 on the next give indices 0 to 2, the empty line
// taking none.
std::vector<const ExtractedLine*> DocumentModel::lines() const {
  std::vector<const ExtractedLine*> out;
  for (const PageModel& page : pages) {
    for (const ExtractedLine& line : page.lines) {
      if (!line.words.empty()) out.push_back(&line);
    }
  }
  return out;
}

// Callable only on an rvalue, as the model is emptied. Pointers obtained from lines() must not be
// used afterwards.
std::vector<ExtractedLine> DocumentModel::take_lines() && {
  std::vector<ExtractedLine> out;
  for (PageModel& page : pages) {
    for (ExtractedLine& line : page.lines) {
      if (!line.words.empty()) out.push_back(std::move(line));
    }
  }
  // Drops the moved-from lines, so no hollow pages remain.
  pages.clear();
  return out;
}

const json_io::Record<ExtractedWord>& describe(json_io::Type<ExtractedWord>) {
  using F = json_io::Field<ExtractedWord>;
  static constexpr F fields[] = {
      F::required<&ExtractedWord::text>("text"),   F::required<&ExtractedWord::page>("page"),
      F::required<&ExtractedWord::x>("x"),         F::required<&ExtractedWord::y>("y"),
      F::required<&ExtractedWord::x2>("x2"),       F::required<&ExtractedWord::y2>("y2"),
      F::required<&ExtractedWord::baselineY>("baselineY"),
  };
  static constexpr json_io::Record<ExtractedWord> record{"ExtractedWord", fields};
  return record;
}

const json_io::Record<ExtractedLine>& describe(json_io::Type<ExtractedLine>) {
  using F = json_io::Field<ExtractedLine>;
  static constexpr F fields[] = {
      F::required<&ExtractedLine::page>("page"),
      F::required<&ExtractedLine::words>("words"),
  };
  static constexpr json_io::Record<ExtractedLine> record{"ExtractedLine", fields};
  return record;
}

const json_io::Record<PageModel>& describe(json_io::Type<PageModel>) {
  using F = json_io::Field<PageModel>;
  static constexpr F fields[] = {F::required<&PageModel::lines>("lines")};
  static constexpr json_io::Record<PageModel> record{"PageModel", fields};
  return record;
}

const json_io::Record<DocumentModel>& describe(json_io::Type<DocumentModel>) {
  using F = json_io::Field<DocumentModel>;
  static constexpr F fields[] = {F::required<&DocumentModel::pages>("pages")};
  static constexpr json_io::Record<DocumentModel> record{"DocumentModel", fields};
  return record;
}

}  // namespace pdf_migration
