#include "app/app_context.hpp"

#include <cstdio>

#include "app/app_info.hpp"

namespace app {
namespace {

// Settings kept as build constants. The feed host is ours; the key is the
// public half of the release signing key (the secret half never enters the
// repository).
constexpr const char* kSupportEmail = "support@orvelle.example";
constexpr const char* kWebsiteUrl = "https://orvelle.example/";
constexpr const char* kUpdateEndpoint = "https://updates.orvelle.example/updater.json";
constexpr const char* kUpdatePublicKey =
    "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXk6IEQ5MkUzQzEyQUNBRTM3MDYKUldRR042NnNFand1MmVQTGg0cklCdWlVODZJeGNMZTNnVnlvYXBxeExJYVRISVZ2YUJjd0RPdFoK";

SemanticVersion parse_version(const std::string& text) {
  SemanticVersion v;
  std::sscanf(text.c_str(), "%d.%d.%d", &v.major, &v.minor, &v.patch);
  return v;
}

}  // namespace

AppContext build_app_context() {
  AppContext context;
  context.product_name = app_info::product_name;
  context.identifier = app_info::app_id;
  context.package = PackageInfo{
      .name = app_info::product_name,
      .version = parse_version(app_info::version),
      .version_text = app_info::version,
      .description = app_info::product_name,
      .package_name = app_info::package_name,
      .authors = app_info::authors,
  };
  context.updater = UpdaterSettings{{kUpdateEndpoint}, kUpdatePublicKey};
  context.access = default_access_table();
  context.support_email = kSupportEmail;
  context.website_url = kWebsiteUrl;
#ifdef ORVELLE_DEV_SERVER
  context.dev_server = true;
  context.dev_server_url = "http://localhost:1420";
#endif
  return context;
}

}  // namespace app
