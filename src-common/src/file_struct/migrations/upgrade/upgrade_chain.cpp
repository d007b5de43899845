/*
 * Lifts a show file of an older version to the current show. read_older_show_file reads the JSON
 * into a variant of containers, refuses one that is too large, takes out the PDF and backend data,
 * and passes the rest to lift_to_current. There the variant's index selects the step at which the
 * show enters, and each step feeds the next until the last returns the current show or an error.
 * For 0.10.0 and 0.10.1, part of the raw JSON is kept aside to restore visibility at the end.
 */
#include "file_struct/migrations/upgrade/upgrade_chain.hpp"

#include <tuple>

#include "file_struct/migrations/size_limits.hpp"
#include "file_struct/migrations/steps_v0_11_0_to_v0_12_4.hpp"
#include "file_struct/migrations/upgrade/steps.hpp"

namespace file_struct::migrations {
namespace {

// The steps in chain order. Step i takes the show of the i-th alternative of
// AnyEncodedShwFile (0.7.1 first), so a container's position is where its
// show enters the chain.
constexpr auto kUpgradeSteps = std::tuple{
    &v0_7_1_to_v0_7_5::migrate_v0_7_1_to_v0_7_5,     &v0_7_5_to_v0_8_3::migrate_v0_7_5_to_v0_8_3,
    &v0_8_3_to_v0_8_5::migrate_v0_8_3_to_v0_8_5,     &v0_8_5_to_v0_9_2::migrate_v0_8_5_to_v0_9_2,
    &v0_9_2_to_v0_9_3::migrate_v0_9_2_to_v0_9_3,     &v0_9_3_to_v0_9_4::migrate_v0_9_3_to_v0_9_4,
    &v0_9_4_to_v0_9_5::migrate_v0_9_4_to_v0_9_5,     &v0_9_5_to_v0_9_6::migrate_v0_9_5_to_v0_9_6,
    &v0_9_6_to_v0_10_0::migrate_v0_9_6_to_v0_10_0,   &v0_10_0_to_v0_10_2::migrate_v0_10_0_to_v0_10_2,
    &v0_10_2_to_v0_10_3::migrate_v0_10_2_to_v0_10_3, &v0_10_3_to_v0_11_0::migrate_v0_10_3_to_v0_11_0,
    &v0_11_0_to_v0_12_0::migrate_v0_11_0_to_v0_12_0, &v0_12_0_to_v0_12_1::migrate_v0_12_0_to_v0_12_1,
    &v0_12_1_to_v0_12_2::migrate_v0_12_1_to_v0_12_2, &v0_12_2_to_v0_12_4::migrate_v0_12_2_to_v0_12_4,
    &v0_12_4_to_v0_13_0::migrate_v0_12_4_to_v0_13_0,
};
constexpr size_t kStepCount = std::tuple_size_v<decltype(kUpgradeSteps)>;
static_assert(kStepCount == std::variant_size_v<older::AnyEncodedShwFile>, "one step per older container");

// Recurses at compile time, with Show changing to whatever the step returns. A 0.12.2 show enters
// at step 15 and runs steps 15 and 16, the last of the 17.
template <size_t step, class Show>
util::Expected<ShowFile, std::string> run_steps_from(Show show) {
  constexpr auto migrate = std::get<step>(kUpgradeSteps);
  // The last step already returns an Expected, while the earlier ones return a plain show that can
  // be passed straight on.
  if constexpr (step + 1 == kStepCount) {
    return migrate(std::move(show));
  } else {
    return run_steps_from<step + 1>(migrate(std::move(show)));
  }
}

template <size_t... steps>
util::Expected<ShowFile, std::string> lift_from_entry(older::AnyEncodedShwFile&& container,
                                                      std::index_sequence<steps...>) {
  using Lift = util::Expected<ShowFile, std::string> (*)(older::AnyEncodedShwFile &&);
  // Expands to one function per step, so the position known only at run time can select code
  // compiled for one container type.
  static constexpr Lift entries[] = {+[](older::AnyEncodedShwFile&& any) {
    auto& encoded = std::get<steps>(any);
    using Show = std::decay_t<decltype(encoded.show_file)>;
    using Step = std::decay_t<decltype(std::get<steps>(kUpgradeSteps))>;
    // Catches steps listed in the wrong order, which the count check above would let through.
    static_assert(std::is_invocable_v<Step, Show>, "a container's show enters the chain at its own step");
    return run_steps_from<steps>(std::move(encoded.show_file));
  }...};
  return entries[container.index()](std::move(container));
}

template <class Encoded>
BackendData backend_data_of(const Encoded& encoded) {
  if constexpr (requires { encoded.backend_data; }) {
    return encoded.backend_data;
  } else {
    return BackendData{};  // 0.7.1 stored none: 127.0.0.1:8006, off
  }
}

// Shows of one user (before 0.10.0) count as one.
template <class Encoded>
std::optional<std::string> too_large_to_lift(const Encoded& encoded) {
  // The upgrade writes one visibility entry per user and category, so the limit looks at both
  // counts: 50 users and 200 categories would mean 10,000 entries.
  size_t users = 1;
  if constexpr (requires { encoded.show_file.user_settings_by_username; }) {
    users = encoded.show_file.user_settings_by_username.size();
  }
  return too_many_visibility_entries(users, encoded.show_file.cue_categories.size());
}

// The part of the raw file the 0.10 restore reads, taken before the file is
// used up.
nlohmann::ordered_json raw_show_of(const nlohmann::ordered_json& file) {
  // Stays an empty object when the file has no show, in which case the restore finds nothing and
  // returns early.
  nlohmann::ordered_json raw = nlohmann::ordered_json::object();
  if (file.is_object()) {
    const auto show = file.find("showFile");
    if (show != file.end()) raw["showFile"] = *show;
  }
  return raw;
}

}  // namespace

util::Expected<ShowFile, std::string> lift_to_current(older::AnyEncodedShwFile&& container) {
  return lift_from_entry(std::move(container), std::make_index_sequence<kStepCount>{});
}

util::Expected<LiftedShwFile, OlderFileError> read_older_show_file(FileSchemaVersion version,
                                                                   nlohmann::ordered_json&& file) {
  const bool restores_visibility = version == FileSchemaVersion::V0_10_0 || version == FileSchemaVersion::V0_10_1;
  // Copied now because the file is handed over to the container reader on the next line.
  const nlohmann::ordered_json raw = restores_visibility ? raw_show_of(file) : nlohmann::ordered_json();
  auto container = older::read_older_container(version, std::move(file));
  if (!container)
    return util::unexpected(OlderFileError{OlderFileError::Kind::container_rejected, container.error().text()});
  // Checked before the lift, so an oversized show is refused before the steps build its visibility
  // maps.
  if (auto too_large = std::visit([](const auto& encoded) { return too_large_to_lift(encoded); }, *container)) {
    return util::unexpected(OlderFileError{OlderFileError::Kind::container_rejected, std::move(*too_large)});
  }
  LiftedShwFile lifted;
  std::visit(
      [&](auto& encoded) {
        // The lift consumes the container and returns only the show, so the PDF and backend data
        // have to be taken out first.
        lifted.pdf_base64 = std::move(encoded.pdf);
        lifted.backend_data = backend_data_of(encoded);
      },
      *container);
  auto show = lift_to_current(std::move(*container));
  if (!show) return util::unexpected(OlderFileError{OlderFileError::Kind::internal_fault, std::move(show.error())});
  lifted.show = std::move(*show);
  // Has to come last: it needs the final category ids and replaces visibility that the steps have
  // already filled in.
  if (restores_visibility) restore_legacy_v0_10_visibility(lifted.show, raw);
  return lifted;
}

}  // namespace file_struct::migrations
