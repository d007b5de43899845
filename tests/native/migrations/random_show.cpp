/*
 * Builds a whole show from one seed, with each random choice drawn from a single Random that is
 * handed by reference through the helpers. Records that others refer to come first: categories,
 * timers and network destinations, then cues, then links between cues, and last the users, whose
 * visibility entries and stopwatches need the categories and timers. The order of draws is
 * therefore part of the result, and an added, removed or moved draw changes what the same seed
 * gives from there on.
 */
#include "random_show.hpp"

#include <random>

#include "file_struct/migrations/uuid_v7.hpp"

namespace test_support {
namespace {

using namespace file_struct;

// The engine's number sequence is fixed by the C++ standard, but the distribution's algorithm is
// not, so a seed may give another show with another standard library.
class Random {
 public:
  explicit Random(uint32_t seed) : engine_(seed) {}

  // Gives 0 to bound - 1. A bound of 0 gives 0 without a draw, as bound - 1 would wrap around to
  // the largest size_t.
  size_t below(size_t bound) { return bound == 0 ? 0 : std::uniform_int_distribution<size_t>(0, bound - 1)(engine_); }
  // chance(30) holds for the draws 0 to 29 out of 0 to 99.
  bool chance(int percent) { return below(100) < static_cast<size_t>(percent); }
  // Quarters, which every float width holds exactly.
  float quarter(int limit) { return static_cast<float>(static_cast<int>(below(4 * limit)) - 2 * limit) / 4.0f; }
  // Texts that strain JSON writing and reading: empty, with quotes, beyond ASCII, with a line
  // break and with markup.
  std::string text() {
    static const char* const words[] = {"", "Go", "Fade \"slow\"", "Ä é 🎭", "line\nbreak", "</script>"};
    return words[below(std::size(words))];
  }
  // Random bytes with the version and variant bits of UUID v7 set over them: 0xAB in byte 6
  // becomes 0x7B, and 0xFF in byte 8 becomes 0xBF. The leading time field is random too, so these
  // ids do not sort by creation.
  Uuid uuid() {
    std::array<uint8_t, 16> bytes;
    for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(below(256));
    bytes[6] = static_cast<uint8_t>(0x70 | (bytes[6] & 0x0F));
    bytes[8] = static_cast<uint8_t>(0x80 | (bytes[8] & 0x3F));
    return Uuid{bytes};
  }
  template <class T>
  const T& pick(const std::vector<T>& values) {
    // The vector must not be empty: below(0) gives 0, and there is no element 0 to return. Callers
    // check this before they pick.
    return values[below(values.size())];
  }
  template <class Enum>
  Enum one_of(size_t count) {
    // The count is given by hand and assumes enumerators numbered from 0 without gaps. A newly
    // added enumerator is not drawn until the callers' counts are raised.
    return static_cast<Enum>(below(count));
  }

 private:
  std::mt19937 engine_;
};

// quarter(800) gives -400 to 399.75 in steps of 0.25, so coordinates can be negative; the last
// field runs from 1 to 20.
PagePoint point(Random& random) {
  return {random.quarter(800), random.quarter(800), static_cast<uint32_t>(1 + random.below(20))};
}

// None to two entries, and the same one may come twice.
std::vector<WarningType> warnings(Random& random) {
  std::vector<WarningType> out;
  for (size_t n = random.below(3); n > 0; --n) out.push_back(random.one_of<WarningType>(5));
  return out;
}

// Up to four extensions with kinds mixed and repeated in any order.
std::vector<CueExtensionData> extensions(Random& random, const ShowFileSettings& settings) {
  std::vector<CueExtensionData> out;
  for (size_t n = random.below(5); n > 0; --n) {
    switch (random.below(4)) {
      case 0:
        out.emplace_back(
            FlagExtensionData{random.chance(50), random.chance(50) ? std::optional(random.text()) : std::nullopt});
        break;
      case 1:
        // This break leaves only the switch: the round adds nothing and the loop goes on, so the
        // list can be shorter than the number drawn.
        if (settings.timers.empty()) break;
        out.emplace_back(TimerExtensionData{
            random.one_of<TimerCommand>(4),
            random.chance(50) ? std::optional<int64_t>(int64_t(random.below(100000)) - 50000) : std::nullopt,
            random.pick(settings.timers).id});
        break;
      case 2: {
        std::optional<NetworkDestinationId> destination;
        // Without a destination the row is still added, which covers OSC extensions that name
        // none.
        if (!settings.network_destinations.empty() && random.chance(70)) {
          destination = random.pick(settings.network_destinations).id;
        }
        out.emplace_back(OscExtensionData{random.text(), destination});
        break;
      }
      default:
        out.emplace_back(ClockExtensionData{random.chance(50) ? std::optional<int64_t>(1700000000000) : std::nullopt});
    }
  }
  return out;
}

std::vector<WidgetInstance> widgets(Random& random, const ShowFileSettings& settings, bool dangling_stopwatches) {
  std::vector<WidgetInstance> out;
  for (size_t n = random.below(4); n > 0; --n) {
    WidgetInstance widget;
    // Half of the ids are plain texts from a pool of five, so widgets can share an id within a
    // layout and across layouts.
    widget.id = random.chance(50) ? random.uuid().to_string() : "widget-" + std::to_string(random.below(5));
    switch (random.below(3)) {
      case 0:
        widget.widget_type = random.one_of<PlainWidget>(14);
        break;
      case 1:
        // A stopwatch may name a timer the show does not have: the layouts
        // come back as they were.
        if (settings.timers.empty() && !dangling_stopwatches) break;
        // An empty timer list gets here only when dangling stopwatches are allowed, so a random
        // UUID is right then. Otherwise one in five dangles if allowed, and the rest name a real
        // timer. When the check above breaks out, the widget is still added, with its default
        // type.
        widget.widget_type = StopwatchData{settings.timers.empty() || (dangling_stopwatches && random.chance(20))
                                               ? TimerId{random.uuid()}
                                               : random.pick(settings.timers).id};
        break;
      default:
        widget.widget_type = OscLogData{random.one_of<OscLogMode>(2)};
    }
    widget.position = {random.one_of<HorizontalAnchor>(2), random.one_of<VerticalAnchor>(2), random.quarter(500),
                       random.quarter(500)};
    widget.size = {random.quarter(300), random.quarter(300)};
    out.push_back(std::move(widget));
  }
  return out;
}

// Needs the show's categories, timers and destinations to be final, as it reads them to fill the
// visibility map and the widgets.
UserSettings user(Random& random, const ShowFile& show, bool dangling_stopwatches) {
  UserSettings settings;
  ViewSettings& view = settings.view_settings;
  view.current_window = random.one_of<WindowType>(2);
  // Multiples of 0.25, here 0.25 to 3, are exact in binary, so a show read back from JSON can be
  // compared with ==.
  view.zoom_level = 0.25 * static_cast<double>(1 + random.below(12));
  view.table_view_options.zoom_level = 0.5 * static_cast<double>(1 + random.below(4));
  if (random.chance(50)) view.table_view_options.column_widths["notes"] = static_cast<uint32_t>(random.below(500));
  for (const auto kind : {DocumentWindowType::Pdf, DocumentWindowType::Widgets, DocumentWindowType::OscLog,
                          DocumentWindowType::OutgoingOscLog}) {
    if (!random.chance(40)) continue;
    view.document_window_states[kind] = {
        static_cast<int32_t>(random.below(2000)) - 1000, static_cast<int32_t>(random.below(2000)) - 1000,
        static_cast<uint32_t>(random.below(3000)), static_cast<uint32_t>(random.below(3000)), random.chance(50)};
  }
  // Each category needs an entry; a user who lacks one would make the show unclean, and repair
  // would change it.
  for (const CueCategory& category : show.cue_categories) {
    view.cue_category_visibility[category.id] = random.one_of<CueCategoryVisibility>(3);
  }
  view.show_view_mode = random.one_of<ShowViewMode>(3);
  settings.performance_layout.widgets = widgets(random, show.settings, dangling_stopwatches);
  settings.widgets_window_layout.widgets = widgets(random, show.settings, dangling_stopwatches);
  settings.pdf_export_settings = {random.one_of<PrintCueOptions>(5), random.chance(50), random.chance(50)};
  CsvExportSettings& csv = settings.csv_export_settings;
  csv.format = random.one_of<CsvExportFormat>(2);
  // Drops the default columns so that only drawn ones remain, none to five, possibly repeated.
  csv.standard_table.selected_columns.clear();
  for (size_t n = random.below(6); n > 0; --n)
    csv.standard_table.selected_columns.push_back(random.one_of<CsvColumn>(5));
  csv.standard_table.visibility_option = random.one_of<CsvVisbilityOption>(2);
  csv.etc_eos = {std::to_string(random.below(20)), random.one_of<CsvVisbilityOption>(2)};
  settings.disable_horizontal_snapping = random.chance(50);
  settings.disable_vertical_snapping = random.chance(50);
  settings.performance_cue_follow_mode = random.one_of<PerformanceCueFollowMode>(4);
  settings.performance_cue_jump_position = 0.125 * static_cast<double>(random.below(9));
  if (random.chance(50)) settings.active_settings_section = random.text();
  return settings;
}

}  // namespace

ShowFile random_clean_show(uint32_t seed, bool dangling_stopwatches) {
  Random random(seed);
  ShowFile show;
  // Categories that a default show brings are dropped, so the list can end up empty, which also
  // means no cues.
  show.cue_categories.clear();
  for (size_t n = random.below(5); n > 0; --n) {
    show.cue_categories.push_back(
        CueCategory{CueCategoryId{random.uuid()}, random.text(), random.text(), "#123456",
                    CueCategorySettings{random.chance(50), random.chance(50), random.chance(50), random.chance(50),
                                        random.chance(50)},
                    random.chance(50) ? std::vector<std::string>{"flag"} : std::vector<std::string>{}});
  }
  ShowFileSettings& settings = show.settings;
  settings.cue_scale = 0.25 * static_cast<double>(1 + random.below(8));
  settings.cue_destination_scale = 0.25 * static_cast<double>(1 + random.below(8));
  settings.independant_numbers_for_cue_categories = random.chance(50);
  // Drawn timers are added to the default ones, except in three shows of ten, where those are
  // dropped first. The list is then empty if no timer is drawn, the case that the helpers check
  // for. The destinations below work the same way.
  if (random.chance(30)) settings.timers.clear();
  for (size_t n = random.below(3); n > 0; --n) {
    settings.timers.push_back(TimerDefinition{TimerId{random.uuid()}, random.text(), "#00ff00",
                                              random.one_of<TimerDirection>(2), int64_t(random.below(1000000)) - 500000,
                                              random.chance(50)});
  }
  if (random.chance(30)) settings.network_destinations.clear();
  for (size_t n = random.below(3); n > 0; --n) {
    settings.network_destinations.push_back(NetworkDestination{
        NetworkDestinationId{random.uuid()}, random.text(),
        random.chance(50) ? std::optional<std::string>("10.0.0." + std::to_string(random.below(255))) : std::nullopt,
        random.chance(50) ? std::optional<uint16_t>(static_cast<uint16_t>(random.below(65536))) : std::nullopt});
  }
  settings.disabled_warning_types = warnings(random);

  // Without categories a cue's category would point nowhere.
  const size_t cue_count = show.cue_categories.empty() ? 0 : random.below(9);
  for (size_t n = 0; n < cue_count; ++n) {
    CueState cue;
    cue.id = CueId{random.uuid()};
    cue.cue_number = std::to_string(n + 1);
    cue.cue_category = random.pick(show.cue_categories).id;
    if (random.chance(50)) cue.cue_notes = random.text();
    cue.cue_position = point(random);
    cue.cue_description = random.text();
    cue.cue_extensions = extensions(random, settings);
    cue.ignored_warning_types = warnings(random);
    cue.cue_destination_shape = random.one_of<CueDestinationShape>(2);
    cue.cue_destination_strikethrough = random.chance(50);
    if (random.chance(50)) {
      cue.cue_destination =
          PagePositionDestination{point(random), random.chance(50) ? std::optional(point(random)) : std::nullopt};
    }
    show.cues.push_back(std::move(cue));
  }
  // Links to another cue, never to the cue itself.
  for (size_t n = 0; n + 1 < show.cues.size(); ++n) {
    // The target always lies further on: with four cues and n = 1, the index is 2 + below(2), so 2
    // or 3. Links thus form no cycle, and the last cue gets none. A link replaces a page position
    // drawn earlier.
    if (random.chance(30))
      show.cues[n].cue_destination = CueIdDestination{show.cues[n + 1 + random.below(show.cues.size() - n - 1)].id};
  }

  // Drawn apart from the users below, so the default name may belong to a user without settings.
  if (random.chance(50)) show.default_username = "Sam";
  show.user_settings_by_username.clear();
  for (const char* name : {"__default__", "Sam", "Alex"}) {
    if (std::string_view(name) == "__default__" || random.chance(50))
      show.user_settings_by_username[name] = user(random, show, dangling_stopwatches);
  }
  return show;
}

}  // namespace test_support
