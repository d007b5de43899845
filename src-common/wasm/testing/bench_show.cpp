/*
 * Builds a show document of the wanted size, then times edits of its middle cue. Each timed edit
 * goes through cue_edit for its arguments and the show dispatcher for the change, and the
 * resulting document is the input of the next edit. The times are then reduced to two figures by
 * summary.
 */
#include "bench_show.hpp"

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "file_struct/json_io/json_io.hpp"
#include "file_struct/show_file.hpp"
#include "transforms/transforms.hpp"

namespace transform_bench {
namespace {

std::string id_of(size_t index) {
  std::string digits = std::to_string(index);
  // Pads the index to 12 digits, so 42 ends in 000000000042. The subtraction is unsigned, so an
  // index of more than 12 digits would wrap.
  return "c0000000-0000-4000-8000-" + std::string(12 - digits.size(), '0') + digits;
}

}  // namespace

Json show_with_cues(size_t cues) {
  Json show = file_struct::json_io::write_value(file_struct::ShowFile{});
  show.erase("defaultUsername");
  show["root"] = Json{{"defaultUsername", nullptr}};
  const Json& categories = show["cueCategories"];
  Json list = Json::array();
  for (size_t i = 0; i < cues; ++i) {
    Json cue = Json::object();
    cue["id"] = id_of(i);
    cue["cueNumber"] = std::to_string(i + 1);
    // Cycles through the new show's categories; the modulo needs at least one.
    cue["cueCategory"] = categories[i % categories.size()]["id"];
    cue["cueNotes"] = "Cue notes with a little text " + std::to_string(i);
    cue["cueDestination"] =
        i % 4 == 0 ? Json{{"pagePosition", {{"x", 100.0}, {"y", 200.5}, {"page", 2}}}, {"highlightPosition", nullptr}}
                   : Json();
    // Cues run down the page 60 apart: cue 0 is at y 700.25, cue 9 at 160.25, and cue 10 starts
    // page 2 at 700.25 again.
    cue["cuePosition"] = {{"x", 72.5}, {"y", 700.25 - static_cast<double>(i % 10) * 60.0}, {"page", i / 10 + 1}};
    cue["cueDescription"] = "Description of cue " + std::to_string(i);
    cue["cueExtensions"] = Json::array({Json{{"flag", {{"flagged", i % 3 == 0}, {"note", nullptr}}}},
                                        Json{{"timer",
                                              {{"command", "start"},
                                               {"displayTime", nullptr},
                                               {"timerId", "00000000-0000-4000-8000-000000000001"}}}}});
    cue["ignoredWarningTypes"] = Json::array();
    cue["cueDestinationShape"] = "none";
    cue["cueDestinationStrikethrough"] = false;
    list.push_back(std::move(cue));
  }
  show["cues"] = std::move(list);
  return show;
}

Json cue_edit(const Json& show, size_t index, size_t n, bool move) {
  Json payload = {{"id", show["cues"][index]["id"]}};
  if (move) {
    // Back and forth across one line of its page, so the list re-sorts.
    payload["cuePosition"] = show["cues"][index]["cuePosition"];
    payload["cuePosition"]["x"] = n % 2 == 0 ? 300.0 : 72.5;
  } else {
    payload["cueNotes"] = "Edited notes " + std::to_string(n);
  }
  return Json::array({std::move(payload)});
}

std::vector<double> time_cue_edits(Json& show, size_t count, bool move) {
  std::vector<double> times;
  times.reserve(count);
  // The show needs at least one cue, since cue_edit reads the cue at this index without a check.
  const size_t index = show["cues"].size() / 2;
  for (size_t n = 0; n < count; ++n) {
    // Built before the clock starts, so only the dispatch is timed. It must outlive the call,
    // which gets a pointer into its array.
    const Json args = cue_edit(show, index, n, move);
    const auto& list = args.get_ref<const Json::array_t&>();
    const auto start = std::chrono::steady_clock::now();
    auto result = transforms::dispatch_show_transform("setCue", std::move(show), {list.data(), list.size()});
    const auto end = std::chrono::steady_clock::now();
    // The show was moved into the call, so after a failure there is no document to continue with.
    if (!result) std::abort();
    show = std::move(*result);
    times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
  }
  return times;
}

Json summary(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  if (times.empty()) return Json::object();
  // With 10 sorted times these are indices 5 and 9; an even count takes the upper middle value.
  return {{"median", times[times.size() / 2]}, {"p90", times[times.size() * 9 / 10]}};
}

}  // namespace transform_bench
