#include "file_struct/migrations/reference_repair.hpp"

#include <cstdio>
#include <unordered_map>
#include <unordered_set>

#include "file_struct/json_io/json_io.hpp"
#include "file_struct/migrations/id_migration.hpp"
#include "file_struct/migrations/repair_levels.hpp"
#include "file_struct/migrations/size_limits.hpp"

namespace file_struct {
namespace {

void log_to_stderr(std::string_view message) {
  std::fprintf(stderr, "[reference repair] %.*s\n", static_cast<int>(message.size()), message.data());
}

InternalFaultLogger fault_logger = &log_to_stderr;

// What the current show holds that the 0.12.4 form cannot: kept before the
// conversion down, put back after the conversion up.
struct KeptCurrentValues {
  std::unordered_map<CueId, std::pair<CueDestinationShape, bool>> destination_annotations;
  std::unordered_map<std::string, std::optional<std::string>> active_settings_sections;
  std::unordered_map<std::string, std::pair<PerformanceLayout, PerformanceLayout>> widget_layouts;
  std::unordered_map<CueId, std::vector<CueExtensionData>> cue_extensions;
  struct ViewAndExport {
    std::map<DocumentWindowType, DocumentWindowState> document_window_states;
    std::map<std::string, uint32_t> column_widths;
    PdfExportSettings pdf_export_settings;
  };
  std::unordered_map<std::string, ViewAndExport> view_and_export;

  // Of two cues with one id, the later one's values win.
  explicit KeptCurrentValues(const ShowFile& show) {
    for (const CueState& cue : show.cues) {
      destination_annotations.insert_or_assign(
          cue.id, std::make_pair(cue.cue_destination_shape, cue.cue_destination_strikethrough));
    }
    for (const auto& [name, user] : show.user_settings_by_username) {
      active_settings_sections.emplace(name, user.active_settings_section);
      widget_layouts.emplace(name, std::make_pair(user.performance_layout, user.widgets_window_layout));
    }
    for (const CueState& cue : show.cues) cue_extensions.insert_or_assign(cue.id, cue.cue_extensions);
    for (const auto& [name, user] : show.user_settings_by_username) {
      view_and_export.emplace(
          name, ViewAndExport{user.view_settings.document_window_states,
                              user.view_settings.table_view_options.column_widths, user.pdf_export_settings});
    }
  }

  void restore_into(ShowFile& show) {
    for (CueState& cue : show.cues) {
      if (const auto found = destination_annotations.find(cue.id); found != destination_annotations.end()) {
        std::tie(cue.cue_destination_shape, cue.cue_destination_strikethrough) = found->second;
      }
    }
    for (auto& [name, user] : show.user_settings_by_username) {
      if (const auto found = active_settings_sections.find(name); found != active_settings_sections.end()) {
        user.active_settings_section = found->second;
      }
      if (const auto found = widget_layouts.find(name); found != widget_layouts.end()) {
        user.performance_layout = found->second.first;
        user.widgets_window_layout = found->second.second;
      }
    }
    // The older levels repair extensions by their own rules; the current
    // rules follow in repair_extension_references.
    for (CueState& cue : show.cues) {
      if (const auto found = cue_extensions.find(cue.id); found != cue_extensions.end()) {
        cue.cue_extensions = found->second;
      }
    }
    for (auto& [name, user] : show.user_settings_by_username) {
      if (const auto found = view_and_export.find(name); found != view_and_export.end()) {
        user.view_settings.document_window_states = found->second.document_window_states;
        user.view_settings.table_view_options.column_widths = found->second.column_widths;
        user.pdf_export_settings = found->second.pdf_export_settings;
      }
    }
  }
};

// A timer extension naming no timer falls back to the default timer (even
// when no timer has its id); an OSC extension naming no destination loses it.
void repair_extension_references(ShowFile& show) {
  std::unordered_set<TimerId> timers;
  for (const TimerDefinition& timer : show.settings.timers) timers.insert(timer.id);
  std::unordered_set<NetworkDestinationId> destinations;
  for (const NetworkDestination& destination : show.settings.network_destinations) destinations.insert(destination.id);
  for (CueState& cue : show.cues) {
    for (CueExtensionData& extension : cue.cue_extensions) {
      if (auto* timer = std::get_if<TimerExtensionData>(&extension)) {
        if (!timers.contains(timer->timer_id)) timer->timer_id = fixed_ids::default_timer;
      } else if (auto* osc = std::get_if<OscExtensionData>(&extension)) {
        if (osc->network_destination_id && !destinations.contains(*osc->network_destination_id)) {
          osc->network_destination_id.reset();
        }
      }
    }
  }
}

// Ids of `records`, or nothing when two records share one.
template <class IdType, class Records>
std::optional<std::unordered_set<IdType>> distinct_ids(const Records& records) {
  std::unordered_set<IdType> ids;
  ids.reserve(records.size());
  for (const auto& record : records) {
    if (!ids.insert(record.id).second) return std::nullopt;
  }
  return ids;
}

bool cue_references_resolve(const CueState& cue, const std::unordered_set<CueId>& cues,
                            const std::unordered_set<CueCategoryId>& categories,
                            const std::unordered_set<TimerId>& timers,
                            const std::unordered_set<NetworkDestinationId>& destinations) {
  if (!categories.contains(cue.cue_category)) return false;
  if (cue.cue_destination) {
    if (const auto* link = std::get_if<CueIdDestination>(&*cue.cue_destination)) {
      if (link->cue_id == cue.id || !cues.contains(link->cue_id)) return false;
    }
  }
  for (const CueExtensionData& extension : cue.cue_extensions) {
    if (const auto* timer = std::get_if<TimerExtensionData>(&extension)) {
      if (timer->timer_id != fixed_ids::default_timer && !timers.contains(timer->timer_id)) return false;
    } else if (const auto* osc = std::get_if<OscExtensionData>(&extension)) {
      if (osc->network_destination_id && !destinations.contains(*osc->network_destination_id)) return false;
    }
  }
  return true;
}

// Every user has one visibility entry per category, and no other.
bool visibility_matches_categories(const ShowFile& show, const std::unordered_set<CueCategoryId>& categories) {
  for (const auto& [name, user] : show.user_settings_by_username) {
    const auto& visibility = user.view_settings.cue_category_visibility;
    if (visibility.size() != categories.size()) return false;
    for (const auto& [category, shown] : visibility) {
      if (!categories.contains(category)) return false;
    }
  }
  return true;
}

std::optional<std::string> repair(ShowFile& show) {
  if (auto too_large =
          migrations::too_many_visibility_entries(show.user_settings_by_username.size(), show.cue_categories.size())) {
    return too_large;
  }
  KeptCurrentValues kept(show);
  auto lowered = downgrade_for_sanitize(show);
  if (!lowered) return std::move(lowered.error());
  auto& [lower, maps] = *lowered;
  migrations::repair::sanitize_references(lower);
  auto raised = upgrade_from_sanitize(std::move(lower), maps);
  if (!raised) return std::move(raised.error());
  show = std::move(*raised);
  kept.restore_into(show);
  repair_extension_references(show);
  return std::nullopt;
}

}  // namespace

bool references_need_repair(const ShowFile& show) {
  if (migrations::too_many_visibility_entries(show.user_settings_by_username.size(), show.cue_categories.size())) {
    return true;
  }
  const auto cues = distinct_ids<CueId>(show.cues);
  const auto categories = distinct_ids<CueCategoryId>(show.cue_categories);
  const auto timers = distinct_ids<TimerId>(show.settings.timers);
  const auto destinations = distinct_ids<NetworkDestinationId>(show.settings.network_destinations);
  if (!cues || !categories || !timers || !destinations) return true;
  for (const CueState& cue : show.cues) {
    if (!cue_references_resolve(cue, *cues, *categories, *timers, *destinations)) return true;
  }
  return !visibility_matches_categories(show, *categories);
}

util::Expected<std::pair<v0_12_4::ShowFile, id_migration::IdMaps>, std::string> downgrade_for_sanitize(
    const ShowFile& show) {
  nlohmann::ordered_json value = json_io::write_value(show);
  if (!value.is_object()) return util::unexpected(std::string("show file serializes to JSON"));
  id_migration::IdMaps maps = id_migration::downgrade_uuids_to_numeric_ids(value);
  auto lower = json_io::read_value<v0_12_4::ShowFile>(std::move(value));
  if (!lower) return util::unexpected("downgraded show file deserializes: " + lower.error().message);
  return std::make_pair(std::move(*lower), std::move(maps));
}

util::Expected<ShowFile, std::string> upgrade_from_sanitize(v0_12_4::ShowFile show, const id_migration::IdMaps& maps) {
  nlohmann::ordered_json value = json_io::write_value(show);
  if (!value.is_object()) return util::unexpected(std::string("show file serializes to JSON"));
  id_migration::upgrade_synthetic_ids_to_uuids(value, maps);
  auto current = json_io::read_value<ShowFile>(std::move(value));
  if (!current) return util::unexpected("upgraded show file deserializes: " + current.error().message);
  return std::move(*current);
}

ReferenceRepairOutcome repair_through_older_forms(ShowFile& show) {
  ShowFile repaired = show;
  if (auto fault = repair(repaired)) return {std::nullopt, std::move(fault)};
  if (repaired == show) return {};
  show = std::move(repaired);
  return {std::string(kReferenceRepairReport), std::nullopt};
}

ReferenceRepairOutcome sanitize_references_checked(ShowFile& show) {
  if (!references_need_repair(show)) return {};
  return repair_through_older_forms(show);
}

std::optional<std::string> sanitize_references_with_report(ShowFile& show) {
  ReferenceRepairOutcome outcome = sanitize_references_checked(show);
  if (outcome.internal_fault) fault_logger(*outcome.internal_fault);
  return std::move(outcome.report);
}

void sanitize_references(ShowFile& show) {
  if (!references_need_repair(show)) return;
  ShowFile repaired = show;
  if (auto fault = repair(repaired)) {
    fault_logger(*fault);
    return;
  }
  show = std::move(repaired);
}

void set_reference_repair_fault_logger(InternalFaultLogger logger) { fault_logger = logger ? logger : &log_to_stderr; }

}  // namespace file_struct
