#pragma once
// The fixed description of the application, built once at start-up before
// the event loop runs: identity, package information, update settings and
// the table of platform operations that pages may call.
#include <string>
#include <vector>

#include "app/access_table.hpp"

namespace app {

struct SemanticVersion {
  int major = 0;
  int minor = 0;
  int patch = 0;
};

struct PackageInfo {
  std::string name;
  SemanticVersion version;
  std::string version_text;
  std::string description;
  std::string package_name;
  std::string authors;
};

// The updater's settings: exactly one HTTPS feed address and the public key
// (base64 of a minisign public-key file) that signed updates must match.
struct UpdaterSettings {
  std::vector<std::string> endpoints;
  std::string pubkey;
};

struct AppContext {
  std::string product_name;
  std::string identifier;
  PackageInfo package;
  UpdaterSettings updater;
  AccessTable access;
  std::string support_email;  // shown in the error-report dialogs
  std::string website_url;    // the maker's home page
  bool dev_server = false;  // pages from the development server (development builds only)
  std::string dev_server_url;
};

// Pure: no input besides the build's constants, no side effect.
AppContext build_app_context();

}  // namespace app
