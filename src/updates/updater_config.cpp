/*
 * Builds the updater's configuration from the application's context, the environment and the
 * program's path. Each value is checked as it is filled in, and the first unusable one ends the
 * build with a message, so a returned configuration has an HTTPS feed, a parsed key and a parsed
 * version. Environment values replace the feed address and key before those checks, so they must
 * pass them as well.
 */
#include "updates/updater_config.hpp"

#include <cstdlib>

#include "updates/update_feed.hpp"

namespace updates {
namespace {

bool is_https(const std::string& url) {
  constexpr std::string_view scheme = "https://";
  if (url.size() <= scheme.size()) return false;
  for (size_t i = 0; i < scheme.size(); ++i) {
    const char c = url[i];
    const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    if (lower != scheme[i]) return false;
  }
  return true;
}

}  // namespace

// Copies the value, since getenv's pointer may not survive a later change to the environment. A
// variable set to empty text counts as set and still overrides.
EnvironmentLookup process_environment() {
  return [](const char* name) -> std::optional<std::string> {
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    return std::string(value);
  };
}

std::string host_of(const std::string& url) {
  auto start = url.find("://");
  start = start == std::string::npos ? 0 : start + 3;
  const auto end = url.find_first_of("/:?#", start);
  return url.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

util::Expected<UpdaterConfig, std::string> build_updater_config(const app::AppContext& context,
                                                                const EnvironmentLookup& environment,
                                                                const std::filesystem::path& executable) {
  UpdaterConfig config;
  // Checked even when the environment supplies the address, because `front()` below is evaluated
  // either way and needs an element.
  if (context.updater.endpoints.size() != 1)
    return util::unexpected(std::string("Updates are not configured: exactly one update feed address is needed"));
  config.endpoint = environment("ORVELLE_TEST_UPDATE_ENDPOINT").value_or(context.updater.endpoints.front());
  if (!is_https(config.endpoint))
    return util::unexpected("Updates are not configured: the update feed address must use HTTPS (" + config.endpoint +
                            ")");
  auto key = parse_public_key(environment("ORVELLE_TEST_UPDATE_PUBLIC_KEY").value_or(context.updater.pubkey));
  if (!key) return util::unexpected("Updates are not configured: " + key.error());
  config.public_key = *key;
  if (auto ca = environment("ORVELLE_TEST_UPDATE_CA_FILE")) config.ca_file = std::filesystem::path(*ca);

  config.product_name = context.product_name;
  config.website_url = context.website_url;
  config.website_host = host_of(context.website_url);
  config.current_version_text = context.package.version_text;
  auto version = parse_semantic_version(context.package.version_text);
  if (!version)
    return util::unexpected("Updates are not configured: the running version " + context.package.version_text +
                            " is not a semantic version");
  config.current_version = std::move(*version);
  config.platform_key = this_platform_key();
  // A bare file name has no parent path, so there would be no folder to install into.
  if (executable.empty() || !executable.has_parent_path())
    return util::unexpected(std::string("Updates are not available: the program's own location is unknown"));
  config.install = InstallTarget{executable.parent_path(), executable.filename().string()};
  return config;
}

}  // namespace updates
