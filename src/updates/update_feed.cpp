/*
 * Reads an update feed's JSON answer into a `FeedRelease` and names the platform whose package is
 * wanted. Release details come from the top level, while the address and signature come from the
 * platform's entry or, without a `platforms` object, from the top level too. The first problem
 * found ends the reading with a text for the user.
 */
#include "updates/update_feed.hpp"

#include <nlohmann/json.hpp>

namespace updates {
namespace {

using Json = nlohmann::json;

// A field of another type counts as absent, so a numeric "version" gives the same error as none at
// all.
std::optional<std::string> text_field(const Json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

std::string missing(std::string_view key) {
  return "the `" + std::string(key) + "` field was not set on the updater response";
}

}  // namespace

std::string this_platform_key() {
#if defined(__x86_64__)
  constexpr const char* arch = "x86_64";
#elif defined(__aarch64__)
  constexpr const char* arch = "aarch64";
#elif defined(__i386__)
  constexpr const char* arch = "i686";
#elif defined(__arm__)
  constexpr const char* arch = "armv7";
#else
  constexpr const char* arch = "unknown";
#endif
  return std::string("linux-") + arch;
}

util::Expected<FeedRelease, std::string> read_feed(std::string_view body, std::string_view platform_key) {
  // With exceptions turned off, a syntax error yields a discarded value, which is tested next.
  Json feed = Json::parse(body, nullptr, false);
  if (feed.is_discarded()) return util::unexpected(std::string("the updater response is not valid JSON"));
  if (!feed.is_object()) return util::unexpected(std::string("the updater response is not a JSON object"));

  FeedRelease release;
  auto version = text_field(feed, "version");
  if (!version) version = text_field(feed, "name");
  if (!version) return util::unexpected(missing("version"));
  release.version = std::move(*version);
  release.notes = text_field(feed, "notes");
  release.pub_date = text_field(feed, "pub_date");

  // Points into `feed`, which must outlive it. Once a `platforms` object exists there is no
  // falling back to the top level: a platform that is not listed is an error.
  const Json* package = &feed;
  if (auto platforms = feed.find("platforms"); platforms != feed.end() && platforms->is_object()) {
    auto entry = platforms->find(std::string(platform_key));
    if (entry == platforms->end() || !entry->is_object()) {
      return util::unexpected("the platform `" + std::string(platform_key) +
                              "` was not found in the response `platforms` object");
    }
    package = &*entry;
  }
  auto url = text_field(*package, "url");
  if (!url) return util::unexpected(missing("url"));
  auto signature = text_field(*package, "signature");
  if (!signature) return util::unexpected(missing("signature"));
  release.url = std::move(*url);
  release.signature = std::move(*signature);
  return release;
}

}  // namespace updates
