#pragma once
// The updater as this application is configured: the feed, the key that
// signs packages, the maker's site for the error texts, the running version,
// and where the installed application lives.
//
// Tests point the updater at their own loopback server through three
// environment variables, read only here: ORVELLE_TEST_UPDATE_ENDPOINT (still
// HTTPS only), ORVELLE_TEST_UPDATE_PUBLIC_KEY (base64 of a minisign public
// key file) and ORVELLE_TEST_UPDATE_CA_FILE (the test's certificate
// authority, trusted besides the system's). Releases never set them.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "app/app_context.hpp"
#include "updates/minisign.hpp"
#include "updates/package_install.hpp"
#include "updates/semantic_version.hpp"
#include "util/expected.hpp"

namespace updates {

struct UpdaterConfig {
  std::string endpoint;
  MinisignPublicKey public_key;
  std::optional<std::filesystem::path> ca_file;
  std::string product_name;
  std::string website_url;   // "https://orvelle.example/"
  std::string website_host;  // "orvelle.example"
  std::string current_version_text;
  SemanticVersion current_version;
  std::string platform_key;
  InstallTarget install;
};

// Reads an environment variable; nothing when unset.
using EnvironmentLookup = std::function<std::optional<std::string>(const char* name)>;
EnvironmentLookup process_environment();

// The updater for this application; the error says why there is none.
util::Expected<UpdaterConfig, std::string> build_updater_config(const app::AppContext& context,
                                                                const EnvironmentLookup& environment,
                                                                const std::filesystem::path& executable);

// "orvelle.example" from "https://orvelle.example/path".
std::string host_of(const std::string& url);

}  // namespace updates
