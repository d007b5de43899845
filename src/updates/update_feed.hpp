#pragma once
// The update feed's answer: the offered release and the package for this
// computer, read from the feed's JSON object.
#include <optional>
#include <string>
#include <string_view>

#include "util/expected.hpp"

namespace updates {

struct FeedRelease {
  std::string version;  // as the feed writes it
  std::optional<std::string> notes;
  std::optional<std::string> pub_date;
  std::string url;        // the package
  std::string signature;  // base64 of the package's minisign signature file
};

// This computer's key in a feed's "platforms" object, e.g. "linux-x86_64".
std::string this_platform_key();

// Reads the feed object; the error is the text the user is shown.
util::Expected<FeedRelease, std::string> read_feed(std::string_view body, std::string_view platform_key);

}  // namespace updates
