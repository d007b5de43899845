#pragma once
// Release versions as the update feed writes them ("1.4.0", "2.0.0-beta.2",
// "1.4.0+build.7") and their order: the semantic-version precedence, with
// build metadata deciding between otherwise equal versions.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace updates {

struct SemanticVersion {
  unsigned long long major = 0;
  unsigned long long minor = 0;
  unsigned long long patch = 0;
  std::vector<std::string> pre_release;  // dot-separated identifiers
  std::vector<std::string> build;
};

// Nothing when the text is not a semantic version (a leading "v" is allowed).
std::optional<SemanticVersion> parse_semantic_version(std::string_view text);

// Negative, zero or positive as `a` orders before, with or after `b`.
int compare(const SemanticVersion& a, const SemanticVersion& b);

}  // namespace updates
