// Reading command arguments: the texts a page sees when its arguments do
// not fit the command's declaration.
#include <gtest/gtest.h>

#include "commands/args.hpp"

namespace commands {
namespace {

// Two lists of different length are needed because the error text depends on it: three names read
// "expected one of `system`, `light`, `dark`", while two read "expected `show` or `session`".
constexpr std::string_view kThemes[] = {"system", "light", "dark"};
constexpr std::string_view kTwo[] = {"show", "session"};

// An empty string means the record is accepted; any other text is the reason, which read_args puts
// behind its "invalid args" prefix. So {} for windowState ends in "missing field `width`".
std::string record_needs_width(const Json& value) {
  if (!value.is_object()) return invalid_type(value, "struct DocumentWindowState");
  return value.contains("width") ? std::string() : "missing field `width`";
}

// Reads {"width": n} into n, counting its calls.
int width_reads = 0;
// The count goes up before the check, so a refused read is counted too. The check has to come
// before value["width"]: on an array that lookup throws, and on an object without the key it would
// insert a null that get<int>() then throws on. The result is stored as an int, which is the type
// take_decoded must be asked for.
util::Expected<std::any, std::string> read_width(Json&& value) {
  ++width_reads;
  if (auto reason = record_needs_width(value); !reason.empty()) return util::unexpected(std::move(reason));
  return std::any(value["width"].get<int>());
}

// One argument declaration run against one request. The error is the complete text, not a part of
// it.
struct Case {
  const char* what;
  ArgSpec spec;
  const char* payload;  // JSON object text
  const char* error;    // empty: accepted
};

// The rows keep apart failures that look alike. An absent required key is "missing required key",
// while the same key given as null is an invalid type; an optional argument accepts both. A number
// of the right sort but out of range is an invalid value (70000 or -1 for a port), while 1.5 is an
// invalid type. Byte arrays blame the element, so [1,256] complains about 256 and u8. The u64 row
// uses 2^64-1, which a signed or floating point reading would not carry exactly. Addresses need
// four parts without leading zeros or a trailing dot.
const Case kCases[] = {
    {"text present", required_arg("path", ArgType::Text), R"({"path":"/a"})", ""},
    {"text missing", required_arg("path", ArgType::Text), R"({})",
     "invalid args `path` for command `cmd`: command cmd missing required key path"},
    {"required text given as null", required_arg("path", ArgType::Text), R"({"path":null})",
     "invalid args `path` for command `cmd`: invalid type: null, expected a string"},
    {"text given a number", required_arg("path", ArgType::Text), R"({"path":5})",
     "invalid args `path` for command `cmd`: invalid type: integer `5`, expected a string"},
    {"optional text absent", optional_arg("file", ArgType::Text), R"({})", ""},
    {"optional text null", optional_arg("file", ArgType::Text), R"({"file":null})", ""},
    {"optional text of the wrong type", optional_arg("file", ArgType::Text), R"({"file":true})",
     "invalid args `file` for command `cmd`: invalid type: boolean `true`, expected a string"},
    {"bool given a string", required_arg("autoUpdate", ArgType::Bool), R"({"autoUpdate":"false"})",
     "invalid args `autoUpdate` for command `cmd`: invalid type: string \"false\", expected a boolean"},
    {"port in range", required_arg("port", ArgType::U16), R"({"port":65535})", ""},
    {"port too large", required_arg("port", ArgType::U16), R"({"port":70000})",
     "invalid args `port` for command `cmd`: invalid value: integer `70000`, expected u16"},
    {"port negative", required_arg("port", ArgType::U16), R"({"port":-1})",
     "invalid args `port` for command `cmd`: invalid value: integer `-1`, expected u16"},
    {"port fractional", required_arg("port", ArgType::U16), R"({"port":1.5})",
     "invalid args `port` for command `cmd`: invalid type: floating point `1.5`, expected u16"},
    {"generation at the top of u64", required_arg("generation", ArgType::U64),
     R"({"generation":18446744073709551615})", ""},
    {"generation as a string", required_arg("generation", ArgType::U64), R"({"generation":"5"})",
     "invalid args `generation` for command `cmd`: invalid type: string \"5\", expected u64"},
    {"bytes as integers", required_arg("data", ArgType::Bytes), R"({"data":[0,255,7]})", ""},
    {"bytes with a value over 255", required_arg("data", ArgType::Bytes), R"({"data":[1,256]})",
     "invalid args `data` for command `cmd`: invalid value: integer `256`, expected u8"},
    {"bytes as a string", required_arg("data", ArgType::Bytes), R"({"data":"AAE="})",
     "invalid args `data` for command `cmd`: invalid type: string \"AAE=\", expected a byte array"},
    {"enum value", enum_arg("systemTheme", kThemes), R"({"systemTheme":"dark"})", ""},
    {"enum of another case", enum_arg("systemTheme", kThemes), R"({"systemTheme":"Dark"})",
     "invalid args `systemTheme` for command `cmd`: unknown variant `Dark`, expected one of `system`, `light`, "
     "`dark`"},
    {"enum of two names", enum_arg("docKind", kTwo), R"({"docKind":"both"})",
     "invalid args `docKind` for command `cmd`: unknown variant `both`, expected `show` or `session`"},
    {"enum given a number", enum_arg("docKind", kTwo), R"({"docKind":1})",
     "invalid args `docKind` for command `cmd`: invalid type: integer `1`, expected variant identifier"},
    {"optional enum null", enum_arg("docKind", kTwo, true), R"({"docKind":null})", ""},
    {"dotted address", required_arg("address", ArgType::Ipv4), R"({"address":"192.168.0.12"})", ""},
    {"address with three parts", required_arg("address", ArgType::Ipv4), R"({"address":"10.0.1"})",
     "invalid args `address` for command `cmd`: invalid IPv4 address syntax"},
    {"address part over 255", required_arg("address", ArgType::Ipv4), R"({"address":"10.0.0.256"})",
     "invalid args `address` for command `cmd`: invalid IPv4 address syntax"},
    {"address with a leading zero", required_arg("address", ArgType::Ipv4), R"({"address":"10.0.0.01"})",
     "invalid args `address` for command `cmd`: invalid IPv4 address syntax"},
    {"address with a trailing dot", required_arg("address", ArgType::Ipv4), R"({"address":"10.0.0.1."})",
     "invalid args `address` for command `cmd`: invalid IPv4 address syntax"},
    {"record accepted", record_arg("windowState", record_needs_width), R"({"windowState":{"width":3}})", ""},
    {"record refused by its reader", record_arg("windowState", record_needs_width), R"({"windowState":{}})",
     "invalid args `windowState` for command `cmd`: missing field `width`"},
    {"decoded record accepted", decoded_arg("windowState", read_width), R"({"windowState":{"width":3}})", ""},
    {"decoded record refused by its reader", decoded_arg("windowState", read_width), R"({"windowState":[]})",
     "invalid args `windowState` for command `cmd`: invalid type: sequence, expected struct DocumentWindowState"},
    {"decoded record missing", decoded_arg("windowState", read_width), R"({})",
     "invalid args `windowState` for command `cmd`: command cmd missing required key windowState"},
    {"optional decoded record null", decoded_arg("windowState", read_width, true), R"({"windowState":null})", ""},
};

TEST(ReadArgs, TextsForEachKindOfMismatch) {
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    // Parsed anew for each row, because read_args may move values out of the payload it is given.
    CommandPayload payload = Json::parse(c.payload);
    const ArgSpec specs[] = {c.spec};
    auto args = read_args("cmd", specs, payload);
    if (std::string_view(c.error).empty()) {
      EXPECT_TRUE(args.has_value()) << (args ? "" : args.error());
    } else {
      ASSERT_FALSE(args.has_value());
      EXPECT_EQ(args.error(), c.error);
    }
  }
}

// An optional argument may be absent from an object, but a bytes payload has no keys to be absent
// from, so the first declared key fails whatever its kind. The error names file, not the required
// path behind it.
TEST(ReadArgs, BytesPayloadFailsTheFirstKeyEvenWhenOptional) {
  const ArgSpec specs[] = {optional_arg("file", ArgType::Text), required_arg("path", ArgType::Text)};
  CommandPayload payload = Bytes{1, 2, 3};
  auto args = read_args("new_window_with_file", specs, payload);
  ASSERT_FALSE(args.has_value());
  EXPECT_EQ(args.error(),
            "invalid args `file` for command `new_window_with_file`: command new_window_with_file expected a value "
            "for key file but the IPC call used a bytes payload");
}

// With no declared keys nothing is looked up in the payload, so its form does not matter.
TEST(ReadArgs, BytesPayloadIsFineForACommandWithoutKeys) {
  CommandPayload payload = Bytes{1, 2, 3};
  EXPECT_TRUE(read_args("is_debug", {}, payload).has_value());
}

// Both arguments are wrong here: a is missing and b holds a string where a boolean belongs. Only
// the error for a is given, because the declaration's order decides and not the order of the keys
// in the request.
TEST(ReadArgs, FirstFailingKeyInDeclarationOrderWins) {
  const ArgSpec specs[] = {required_arg("a", ArgType::Text), required_arg("b", ArgType::Bool)};
  CommandPayload payload = Json::parse(R"({"b":"x"})");
  auto args = read_args("cmd", specs, payload);
  ASSERT_FALSE(args.has_value());
  EXPECT_EQ(args.error(), "invalid args `a` for command `cmd`: command cmd missing required key a");
}

// Byte arguments arrive either as a binary value, which JSON text cannot express, or as an array
// of integers, and take_bytes gives the same type for both. The binary one is 1 << 20 = 1048576
// bytes, the size at which a copy would be a real cost. The absent optional vv comes back as
// nullopt, which keeps it distinct from bytes that are present but empty.
TEST(ReadArgs, ByteValuesAreMovedNotCopiedAndReadInBothForms) {
  const ArgSpec specs[] = {required_arg("update", ArgType::Bytes), optional_arg("vv", ArgType::Bytes),
                           required_arg("old", ArgType::Bytes)};
  Json object = Json::object();
  object["update"] = Json::binary(Bytes(1 << 20, 7));
  object["old"] = Json::array({1, 2, 255});
  CommandPayload payload = std::move(object);
  auto args = read_args("cmd", specs, payload);
  ASSERT_TRUE(args.has_value());
  EXPECT_TRUE(std::get<Json>(payload)["update"].is_null());  // moved out of the request
  EXPECT_EQ(args->take_bytes("update").size(), 1u << 20);
  EXPECT_EQ(args->take_optional_bytes("vv"), std::nullopt);
  EXPECT_EQ(args->take_bytes("old"), (Bytes{1, 2, 255}));
}

// The reader runs inside read_args, and taking the record hands over what was stored without
// reading again. Two calls of read_args therefore give a count of 2, however often take_decoded is
// asked.
TEST(ReadArgs, DecodedRecordIsReadOnceAndTakenByTheBody) {
  const ArgSpec specs[] = {decoded_arg("windowState", read_width), optional_arg("file", ArgType::Text)};
  CommandPayload payload = Json::parse(R"({"windowState":{"width":12},"file":"/a"})");
  // The counter is shared by the whole file, and the decoded rows of kCases raise it as well, so
  // it has to start from zero here.
  width_reads = 0;
  auto args = read_args("cmd", specs, payload);
  ASSERT_TRUE(args.has_value());
  EXPECT_EQ(width_reads, 1);
  EXPECT_TRUE(args->has("windowState"));
  EXPECT_EQ(args->take_decoded<double>("windowState"), std::nullopt);  // another record type: nothing
  // A fresh request is used for the matching type, so the test does not settle whether asking for
  // the wrong type leaves the record in place.
  CommandPayload again = Json::parse(R"({"windowState":{"width":12}})");
  auto second = read_args("cmd", specs, again);
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(second->take_decoded<int>("windowState"), 12);
  EXPECT_EQ(second->take_decoded<int>("windowState"), std::nullopt);  // taken already
  EXPECT_EQ(width_reads, 2);
}

// An extra key is no error, which lets a page send more than the command declares. The body cannot
// see it, though: a command that needs a key has to declare it.
TEST(ReadArgs, UndeclaredKeysAreIgnoredAndNotCarried) {
  const ArgSpec specs[] = {required_arg("url", ArgType::Text)};
  CommandPayload payload = Json::parse(R"({"url":"https://a","extra":1})");
  auto args = read_args("cmd", specs, payload);
  ASSERT_TRUE(args.has_value());
  EXPECT_FALSE(args->has("extra"));
  EXPECT_EQ(args->text("url"), "https://a");
}

}  // namespace
}  // namespace commands
