/*
 * Translates between the collaboration messages and their form on the wire. Text messages are JSON
 * objects with one member, named after the variant and holding its fields; descriptor tables drive
 * both writing and reading, so the two cannot drift apart. Binary frames start with a tag byte: 2
 * is a PDF, 3 and 4 are updates, 5 and 6 are version vectors, the lower of each pair for the show
 * and the higher for the session. Decoding reports bad input through its return value, as an error
 * text or an empty optional.
 */
#include "crdt_backend/wire_protocol.hpp"

#include <array>
#include <cstring>
#include <set>
#include <utility>

#include <nlohmann/json.hpp>

namespace crdt_backend {
namespace {

using Json = nlohmann::ordered_json;

// One descriptor per text message: its variant name and its fields in
// order, each bound to a member; writing and reading both follow it.
template <class Record>
struct StringField {
  const char* name;
  // A pointer to member, so one loop can read or fill the field of any record.
  std::string Record::*member;
};

// Left undefined on purpose of the lookup: a message type without a specialisation fails to
// compile instead of going out without fields.
template <class Record>
struct TextDescriptor;

template <>
struct TextDescriptor<IntroductionMessage> {
  static constexpr const char* variant = "Introduction";
  static constexpr std::array<StringField<IntroductionMessage>, 3> fields{{
      {"client_name", &IntroductionMessage::client_name},
      {"client_version", &IntroductionMessage::client_version},
      {"username", &IntroductionMessage::username},
  }};
};
template <>
struct TextDescriptor<UsernameConflictMessage> {
  static constexpr const char* variant = "UsernameConflict";
  static constexpr std::array<StringField<UsernameConflictMessage>, 2> fields{{
      {"username", &UsernameConflictMessage::username},
      {"suggested_collaborator_username", &UsernameConflictMessage::suggested_collaborator_username},
  }};
};
template <>
struct TextDescriptor<UsernameResolutionMessage> {
  static constexpr const char* variant = "UsernameResolution";
  static constexpr std::array<StringField<UsernameResolutionMessage>, 1> fields{{
      {"username", &UsernameResolutionMessage::username},
  }};
};
template <>
struct TextDescriptor<UsernameAcceptedMessage> {
  static constexpr const char* variant = "UsernameAccepted";
  static constexpr std::array<StringField<UsernameAcceptedMessage>, 1> fields{{
      {"username", &UsernameAcceptedMessage::username},
  }};
};
// The presence list is the one field that is not text.
template <>
struct TextDescriptor<PresenceUpdateMessage> {
  static constexpr const char* variant = "PresenceUpdate";
  static constexpr const char* list_field = "active_usernames";
  static constexpr std::array<StringField<PresenceUpdateMessage>, 0> fields{};
};

template <class Record>
Json record_json(const Record& record) {
  Json object = Json::object();
  // Json is the ordered variety, so members are written in descriptor order and not sorted by
  // name.
  for (const auto& field : TextDescriptor<Record>::fields) object[field.name] = record.*field.member;
  if constexpr (std::is_same_v<Record, PresenceUpdateMessage>) {
    object[TextDescriptor<Record>::list_field] = record.active_usernames;
  }
  return object;
}

std::string missing_field(const char* name) { return std::string("missing field `") + name + "`"; }
std::string wrong_type(const char* name, const char* expected) {
  return std::string("invalid type for `") + name + "`, expected " + expected;
}

// Fills a record field by field and stops at the first problem. Members the descriptor does not
// name are ignored, so extra fields do no harm.
template <class Record>
util::Expected<WsTextMessageStruct, std::string> read_record(const Json& object) {
  if (!object.is_object()) {
    return util::unexpected(std::string("invalid type for `") + TextDescriptor<Record>::variant +
                            "`, expected struct " + TextDescriptor<Record>::variant + "Message");
  }
  Record record;
  for (const auto& field : TextDescriptor<Record>::fields) {
    auto found = object.find(field.name);
    if (found == object.end()) return util::unexpected(missing_field(field.name));
    if (!found->is_string()) return util::unexpected(wrong_type(field.name, "a string"));
    record.*field.member = found->template get<std::string>();
  }
  if constexpr (std::is_same_v<Record, PresenceUpdateMessage>) {
    const char* name = TextDescriptor<Record>::list_field;
    auto found = object.find(name);
    if (found == object.end()) return util::unexpected(missing_field(name));
    if (!found->is_array()) return util::unexpected(wrong_type(name, "a sequence"));
    for (const auto& item : *found) {
      if (!item.is_string()) return util::unexpected(wrong_type(name, "a sequence of strings"));
      record.active_usernames.push_back(item.get<std::string>());
    }
  }
  // Wraps the record in the variant, which gives all instantiations the one signature that
  // kVariants needs.
  return WsTextMessageStruct(std::move(record));
}

using RecordReader = util::Expected<WsTextMessageStruct, std::string> (*)(const Json&);

struct VariantReader {
  const char* name;
  RecordReader read;
};

// Maps a variant name to its reader. The order here is also the order in which unknown_variant()
// lists the names, and a new message type has to be added to be readable.
constexpr std::array<VariantReader, 5> kVariants{{
    {TextDescriptor<IntroductionMessage>::variant, &read_record<IntroductionMessage>},
    {TextDescriptor<UsernameConflictMessage>::variant, &read_record<UsernameConflictMessage>},
    {TextDescriptor<UsernameResolutionMessage>::variant, &read_record<UsernameResolutionMessage>},
    {TextDescriptor<UsernameAcceptedMessage>::variant, &read_record<UsernameAcceptedMessage>},
    {TextDescriptor<PresenceUpdateMessage>::variant, &read_record<PresenceUpdateMessage>},
}};

std::string unknown_variant(const std::string& name) {
  std::string text = "unknown variant `" + name + "`, expected one of ";
  for (std::size_t i = 0; i < kVariants.size(); ++i) {
    text += (i ? ", `" : "`") + std::string(kVariants[i].name) + "`";
  }
  return text;
}

// The reader keeps the last of repeated keys; the protocol refuses them in
// the message object and in its record.
struct RepeatedKeyWatch {
  // A stack with one set of keys per object still open, so equal names in different objects do not
  // clash.
  std::vector<std::set<std::string>> open_objects;
  bool repeated = false;

  bool operator()(int depth, nlohmann::json::parse_event_t event, Json& parsed) {
    using Event = nlohmann::json::parse_event_t;
    if (event == Event::object_start) open_objects.emplace_back();
    if (event == Event::object_end && !open_objects.empty()) open_objects.pop_back();
    // Keys of the message object come at depth 1 and those of its record at depth 2; deeper ones
    // are not checked. In {"UsernameAccepted":{"username":"a","username":"b"}} the second insert
    // fails and sets the flag.
    if (event == Event::key && depth <= 2 && !open_objects.empty()) {
      if (!open_objects.back().insert(parsed.get<std::string>()).second) repeated = true;
    }
    // True keeps every value: the watch observes the parse and does not filter it.
    return true;
  }
};

// Highest byte first: 300 is written as 0, 0, 1, 44. The value has to fit in 32 bits.
void put_u32_be(Bytes& out, std::size_t value) {
  const auto v = static_cast<std::uint32_t>(value);
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// The caller makes sure that four bytes from `at` on exist. Each byte is widened before its shift,
// which keeps the arithmetic unsigned.
std::uint32_t read_u32_be(const Bytes& bytes, std::size_t at) {
  return (std::uint32_t(bytes[at]) << 24) | (std::uint32_t(bytes[at + 1]) << 16) |
         (std::uint32_t(bytes[at + 2]) << 8) | std::uint32_t(bytes[at + 3]);
}

std::uint8_t kind_offset(CrdtDocKind kind) { return kind == CrdtDocKind::Show ? 0 : 1; }

// Layout: tag, four bytes for the length of vv, vv, then the rest, whose length follows from the
// frame's size.
Bytes length_prefixed_frame(std::uint8_t tag, std::span<const std::uint8_t> vv, std::span<const std::uint8_t> rest) {
  Bytes out;
  out.reserve(5 + vv.size() + rest.size());
  out.push_back(tag);
  put_u32_be(out, vv.size());
  out.insert(out.end(), vv.begin(), vv.end());
  out.insert(out.end(), rest.begin(), rest.end());
  return out;
}

// Drops the first `count` bytes in place: the rest is what the frame carries.
Bytes tail_from(Bytes bytes, std::size_t count) {
  // Needs count to be at most the size. Erasing in place reuses the buffer the caller moved in,
  // which matters for large PDFs.
  bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(count));
  return bytes;
}

// One tag byte and four length bytes.
constexpr std::size_t kHeader = 5;

}  // namespace

IntroductionMessage generate_introduction_message(std::string client_name, std::string username,
                                                  std::string client_version) {
  // The parameters come in another order than the struct's members. All three are strings, so the
  // compiler would not notice a mix-up.
  return {std::move(client_name), std::move(client_version), std::move(username)};
}

std::string to_text(const WsTextMessageStruct& message) {
  return std::visit(
      [](const auto& record) {
        using Record = std::decay_t<decltype(record)>;
        // A UsernameAccepted message for Ann becomes {"UsernameAccepted":{"username":"Ann"}}.
        Json wrapped = Json::object();
        wrapped[TextDescriptor<Record>::variant] = record_json(record);
        // Compact output with non-ASCII text left as it is. The replace handler puts a substitute
        // character for invalid UTF-8, where the default would throw.
        return wrapped.dump(-1, ' ', false, Json::error_handler_t::replace);
      },
      message);
}

util::Expected<WsTextMessageStruct, std::string> parse_text_message(std::string_view text) {
  RepeatedKeyWatch watch;
  Json value;
  try {
    // The parser copies its callback, so std::ref is needed for the result to reach this `watch`.
    value = Json::parse(text.begin(), text.end(), std::ref(watch));
  } catch (const Json::exception& e) {
    return util::unexpected(std::string(e.what()));
  }
  // Has to be asked of the watch: the parsed value holds each key once, so two equal variant
  // members would pass the size test below.
  if (watch.repeated) return util::unexpected(std::string("duplicate field in message"));
  if (value.is_string()) return util::unexpected(unknown_variant(value.get<std::string>()));
  if (!value.is_object() || value.size() != 1) {
    return util::unexpected(std::string("invalid type, expected an object with one variant member"));
  }
  const std::string& name = value.begin().key();
  for (const auto& variant : kVariants) {
    if (name == variant.name) return variant.read(value.begin().value());
  }
  return util::unexpected(unknown_variant(name));
}

// Carries no length; everything after the tag is the PDF.
Bytes encode_pdf_frame(std::span<const std::uint8_t> pdf) {
  Bytes out;
  out.reserve(1 + pdf.size());
  out.push_back(2);
  out.insert(out.end(), pdf.begin(), pdf.end());
  return out;
}

Bytes encode_network_crdt_update_v2(CrdtDocKind kind, std::span<const std::uint8_t> vv,
                                    std::span<const std::uint8_t> update) {
  return length_prefixed_frame(3 + kind_offset(kind), vv, update);
}

Bytes encode_version_vector_frame(CrdtDocKind kind, std::span<const std::uint8_t> vv) {
  // The vector fills the rest of the frame. The decoder refuses an empty one, so vv should hold at
  // least a byte.
  return length_prefixed_frame(5 + kind_offset(kind), vv, {});
}

Bytes encode_version_vector_frame(CrdtDocKind kind, const crdt::VersionVector& vv) {
  return encode_version_vector_frame(kind, vv.encode());
}

// Takes the frame by value so that its buffer can become the payload. Everything needed from it is
// read before it is moved away.
std::optional<CollaborationBinaryMessage> decode_collaboration_binary_message(Bytes frame) {
  const std::size_t length = frame.size();
  if (length == 0) return std::nullopt;
  const std::uint8_t kind = frame[0];
  if (kind == 2) return PdfFrame{tail_from(std::move(frame), 1)};
  // Tags 3 to 6 need the whole header; this test also lets the length be read and keeps the
  // subtractions below from wrapping.
  if (kind < 3 || kind > 6 || length < kHeader) return std::nullopt;
  const std::size_t n = read_u32_be(frame, 1);
  const CrdtDocKind doc_kind = (kind == 3 || kind == 5) ? CrdtDocKind::Show : CrdtDocKind::Session;
  if (kind <= 4) {
    // Comparing with what is left avoids adding to a length the sender chose. In a 12-byte frame 7
    // bytes follow the header: n = 4 leaves 3 for the update, n = 8 is refused.
    if (n > length - kHeader) return std::nullopt;
    // One of the two parts may be empty, but not both.
    if (n == 0 && length == kHeader) return std::nullopt;
    // Copied out first, because tail_from() erases these bytes.
    Bytes vv(frame.begin() + kHeader, frame.begin() + static_cast<std::ptrdiff_t>(kHeader + n));
    return CrdtUpdateFrame{doc_kind, std::move(vv), tail_from(std::move(frame), kHeader + n)};
  }
  // A version vector must fill the frame exactly: 12 bytes need n = 7, and trailing bytes make the
  // frame invalid.
  if (n == 0 || n != length - kHeader) return std::nullopt;
  return VersionVectorFrame{doc_kind, tail_from(std::move(frame), kHeader)};
}

}  // namespace crdt_backend
