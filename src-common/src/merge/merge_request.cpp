// The merge's entry for the pages: reading the JSON texts they send.
#include "file_struct/json_io/json_io.hpp"
#include "merge/show_merge.hpp"

namespace merge {

const file_struct::json_io::UnitEnum<CategoryMergeOption>& describe(file_struct::json_io::Type<CategoryMergeOption>) {
  // Tags follow the enumerators of CategoryMergeOption by position. The pages send these texts as
  // the options per category.
  static constexpr std::string_view tags[] = {"overwrite", "keep", "favorExisting", "favorIncoming", "addNew"};
  static constexpr file_struct::json_io::UnitEnum<CategoryMergeOption> e{tags};
  return e;
}

const file_struct::json_io::UnitEnum<MiscMergeOption>& describe(file_struct::json_io::Type<MiscMergeOption>) {
  static constexpr std::string_view tags[] = {"keepBoth", "replace"};
  static constexpr file_struct::json_io::UnitEnum<MiscMergeOption> e{tags};
  return e;
}

namespace {

// Reads one argument into `out`; false with `failure` set to the prefixed reader text.
template <class T>
bool read_argument(std::string_view text, const char* prefix, T& out, std::string& failure) {
  // On failure `out` is left untouched and the reader's text is appended to the prefix, so the
  // message names the argument as well as the fault.
  auto read = file_struct::json_io::read_text<T>(text);
  if (!read) {
    failure = prefix + read.error().text();
    return false;
  }
  out = std::move(*read);
  return true;
}

}  // namespace

// Parses the ten JSON texts of the request, runs the merge on the results and returns the merged
// show as JSON text. A text that cannot be read ends the call before any merging starts.
util::Expected<std::string, std::string> apply_merge(const MergeRequestText& request) {
  file_struct::ShowFile current;
  file_struct::ShowFile incoming;
  MergeSelection selection;
  std::string failure;
  // The && chain stops at the first argument that fails, so the order here decides which error is
  // reported. If both the current show and the timer options are malformed, only the current show
  // is named, and `failure` holds that single message.
  const bool read = read_argument(request.current_show, "Failed to parse current show: ", current, failure) &&
                    read_argument(request.incoming_show, "Failed to parse incoming show: ", incoming, failure) &&
                    read_argument(request.category_ids, "Failed to parse selected category IDs: ",
                                  selection.category_ids, failure) &&
                    read_argument(request.category_options, "Failed to parse merge options: ",
                                  selection.category_options, failure) &&
                    read_argument(request.timer_ids, "Failed to parse selected timer IDs: ", selection.timer_ids,
                                  failure) &&
                    read_argument(request.timer_options, "Failed to parse timer merge options: ",
                                  selection.timer_options, failure) &&
                    read_argument(request.destination_ids, "Failed to parse selected network destination IDs: ",
                                  selection.destination_ids, failure) &&
                    read_argument(request.destination_options, "Failed to parse network destination merge options: ",
                                  selection.destination_options, failure) &&
                    read_argument(request.warning_ignores, "Failed to parse merge warning ignores flag: ",
                                  selection.warning_ignores, failure) &&
                    read_argument(request.display_settings, "Failed to parse merge display settings flag: ",
                                  selection.display_settings, failure);
  if (!read) return util::unexpected(std::move(failure));
  // The current show is moved in because the merge alters it and hands it back. The incoming show
  // is passed by reference and only read.
  return file_struct::json_io::write_text(apply_merge_logic(std::move(current), incoming, selection));
}

}  // namespace merge
