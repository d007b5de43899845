/*
 * Converts window labels between a typed variant, the label text and a JSON record. Two constant
 * tables pair each enum value with its spelling and serve both printing and reading, so the two
 * directions share the same names. Text with the document prefix goes to the document parser, and
 * other text must equal a global name exactly. Failures come back as error values: the text
 * parsers return a kind whose message is built on request, while the record reader returns the
 * message itself.
 */
#include "window_labels/window_labels.hpp"

#include <array>
#include <limits>

namespace window_labels {
namespace {

constexpr std::string_view kDocumentPrefix = "Document:";

struct GlobalName {
  GlobalWindowLabels label;
  std::string_view text;
};
// A new enum value needs an entry here, or it prints as empty text and cannot be read back. The
// error message in from_record repeats these names by hand and has to change with them.
constexpr std::array<GlobalName, 5> kGlobalNames{{
    {GlobalWindowLabels::Welcome, "Welcome"},
    {GlobalWindowLabels::Acknowledgements, "Acknowledgements"},
    {GlobalWindowLabels::Update, "Update"},
    {GlobalWindowLabels::Documentation, "Documentation"},
    {GlobalWindowLabels::MobileMain, "MobileMain"},
}};

struct TypeName {
  DocumentWindowType type;
  std::string_view text;
};
// The same holds here: these spellings appear in label texts and in records, and again in an error
// message of from_record.
constexpr std::array<TypeName, 4> kTypeNames{{
    {DocumentWindowType::Pdf, "Pdf"},
    {DocumentWindowType::Widgets, "Widgets"},
    {DocumentWindowType::OscLog, "OscLog"},
    {DocumentWindowType::OutgoingOscLog, "OutgoingOscLog"},
}};

// Signed 32-bit decimal with an optional sign; the reasons are the texts
// users see in label errors.
util::Expected<int32_t, std::string> parse_document_number(std::string_view text) {
  if (text.empty()) return util::unexpected(std::string("cannot parse integer from empty string"));
  bool negative = false;
  std::string_view digits = text;
  if (digits.front() == '+' || digits.front() == '-') {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
    if (digits.empty()) return util::unexpected(std::string("invalid digit found in string"));
  }
  // Left to right, first failure wins, as the reasons are reported.
  int64_t value = 0;
  // Because the range is checked after each digit, "9999999999x" fails as too large before the 'x'
  // is seen, while "12x" fails as an invalid digit.
  for (char c : digits) {
    if (c < '0' || c > '9') return util::unexpected(std::string("invalid digit found in string"));
    // At this point value is within the 32-bit range from the last round, so the 64-bit product
    // cannot overflow, however long the text is.
    value = value * 10 + (c - '0');
    if (!negative && value > std::numeric_limits<int32_t>::max())
      return util::unexpected(std::string("number too large to fit in target type"));
    // The digits gather as a positive number and are negated for the test, since the negative
    // range reaches one further: "-2147483648" passes and "-2147483649" does not.
    if (negative && -value < std::numeric_limits<int32_t>::min())
      return util::unexpected(std::string("number too small to fit in target type"));
  }
  if (negative) value = -value;
  return static_cast<int32_t>(value);
}

}  // namespace

std::string DocumentWindowLabelStructTryFromError::text() const {
  switch (kind) {
    case Kind::MissingPrefix: return "Missing `Document:` prefix";
    case Kind::InvalidFormat: return "Invalid document window label format";
    case Kind::InvalidDocumentNumber: return "Failed to parse the document number: " + reason;
    case Kind::InvalidDocumentType: return "Failed to parse the document type: Matching variant not found";
  }
  return {};
}

// The kind decides which field is filled: the label for an unknown text, the inner error for a bad
// document label.
std::string WindowLabelParseError::text() const {
  if (kind == Kind::UnrecognisedLabel) return "Unknown window label: " + label;
  return inner.text();
}

// The view points at a string literal, so it stays valid for the whole run. A value without a
// table entry gives an empty view.
std::string_view to_string(GlobalWindowLabels label) {
  for (const auto& g : kGlobalNames)
    if (g.label == label) return g.text;
  return {};
}

std::string_view to_string(DocumentWindowType type) {
  for (const auto& t : kTypeNames)
    if (t.type == type) return t.text;
  return {};
}

std::optional<DocumentWindowType> document_window_type_from_string(std::string_view text) {
  for (const auto& t : kTypeNames)
    if (t.text == text) return t.type;
  return std::nullopt;
}

std::string to_string(const DocumentWindowLabelStruct& label) {
  return std::string(kDocumentPrefix) + std::to_string(label.document_number) + "-" +
         std::string(to_string(label.window_type));
}

std::string to_string(const AllWindowLabels& label) {
  if (const auto* g = std::get_if<GlobalWindowLabels>(&label)) return std::string(to_string(*g));
  return to_string(std::get<DocumentWindowLabelStruct>(label));
}

util::Expected<DocumentWindowLabelStruct, DocumentWindowLabelStructTryFromError> parse_document_window_label(
    std::string_view text) {
  using Error = DocumentWindowLabelStructTryFromError;
  if (text.size() < kDocumentPrefix.size() || text.substr(0, kDocumentPrefix.size()) != kDocumentPrefix)
    return util::unexpected(Error{Error::Kind::MissingPrefix, {}});
  std::string_view rest = text.substr(kDocumentPrefix.size());
  const auto dash = rest.find('-');
  // Without a dash, find gives npos and substr takes the whole rest, so the number can still be
  // judged first.
  const std::string_view number_part = rest.substr(0, dash);
  auto number = parse_document_number(number_part);
  // The number is checked before the missing dash: "Document:x" reports a bad number, and
  // "Document:3" reports an invalid format.
  if (!number) return util::unexpected(Error{Error::Kind::InvalidDocumentNumber, number.error()});
  if (dash == std::string_view::npos) return util::unexpected(Error{Error::Kind::InvalidFormat, {}});
  // All text after the first dash must equal a type name, so "Document:3-Widgets" gives number 3
  // and Widgets, while "Document:3-Pdf-2" is refused.
  auto type = document_window_type_from_string(rest.substr(dash + 1));
  if (!type) return util::unexpected(Error{Error::Kind::InvalidDocumentType, {}});
  return DocumentWindowLabelStruct{*number, *type};
}

util::Expected<AllWindowLabels, WindowLabelParseError> parse_window_label(std::string_view text) {
  using Error = WindowLabelParseError;
  // Once the prefix matches, a failure is reported as a bad document label with its detail, not as
  // an unknown label.
  if (text.size() >= kDocumentPrefix.size() && text.substr(0, kDocumentPrefix.size()) == kDocumentPrefix) {
    auto document = parse_document_window_label(text);
    if (!document) return util::unexpected(Error{Error::Kind::InvalidDocumentLabel, {}, document.error()});
    return AllWindowLabels{*document};
  }
  for (const auto& g : kGlobalNames)
    if (g.text == text) return AllWindowLabels{g.label};
  return util::unexpected(Error{Error::Kind::UnrecognisedLabel, std::string(text), {}});
}

std::string get_pdf_window_label(const DocumentWindowLabelStruct& label) {
  // Only the number is kept: a label for "Document:3-Widgets" gives "Document:3-Pdf".
  return to_string(DocumentWindowLabelStruct{label.document_number, DocumentWindowType::Pdf});
}

util::Expected<int32_t, DocumentIdFromWindowError> document_id_from_window(const AllWindowLabels& label) {
  if (const auto* d = std::get_if<DocumentWindowLabelStruct>(&label)) return d->document_number;
  // MobileMain carries no number of its own but stands for document 1; the other global windows
  // have no document.
  if (std::get<GlobalWindowLabels>(label) == GlobalWindowLabels::MobileMain) return 1;
  return util::unexpected(DocumentIdFromWindowError{});
}

// The single outer key tells which alternative the variant holds, and from_record relies on there
// being just one.
nlohmann::ordered_json to_record(const AllWindowLabels& label) {
  nlohmann::ordered_json record = nlohmann::ordered_json::object();
  if (const auto* g = std::get_if<GlobalWindowLabels>(&label)) {
    record["Global"] = std::string(to_string(*g));
  } else {
    const auto& d = std::get<DocumentWindowLabelStruct>(label);
    nlohmann::ordered_json inner = nlohmann::ordered_json::object();
    inner["document_number"] = d.document_number;
    inner["window_type"] = std::string(to_string(d.window_type));
    record["Document"] = std::move(inner);
  }
  return record;
}

namespace {

// An unsigned number is read as such: read as signed, the largest ones wrap
// round to small negative ones.
bool fits_i32(const nlohmann::ordered_json& number) {
  // As a signed value, 18446744073709551615 would read as -1 and pass the range test.
  if (number.is_number_unsigned()) return number.get<uint64_t>() <= uint64_t(std::numeric_limits<int32_t>::max());
  // Fractional number values are refused here, even 3.0, as are values that are not numbers.
  if (!number.is_number_integer()) return false;
  const int64_t value = number.get<int64_t>();
  return value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max();
}

}  // namespace

util::Expected<AllWindowLabels, std::string> from_record(const nlohmann::ordered_json& record) {
  // Exactly one key is required, so a record with both "Global" and "Document" is refused instead
  // of one winning silently.
  if (!record.is_object() || record.size() != 1) return util::unexpected(std::string("expected a window label record"));
  if (auto it = record.find("Global"); it != record.end()) {
    if (it->is_string()) {
      const auto& text = it->get_ref<const std::string&>();
      for (const auto& g : kGlobalNames)
        if (g.text == text) return AllWindowLabels{g.label};
    }
    // Reached both for a value that is not a string and for an unknown name.
    return util::unexpected(std::string(
        "unknown variant, expected one of `Welcome`, `Acknowledgements`, `Update`, `Documentation`, `MobileMain`"));
  }
  if (auto it = record.find("Document"); it != record.end()) {
    const auto& inner = *it;
    // Further keys in the inner object are ignored.
    if (!inner.is_object() || !inner.contains("document_number") || !inner.contains("window_type"))
      return util::unexpected(std::string("expected keys `document_number` and `window_type`"));
    const auto& number = inner["document_number"];
    if (!fits_i32(number)) return util::unexpected(std::string("invalid value for `document_number`, expected i32"));
    const auto& kind = inner["window_type"];
    std::optional<DocumentWindowType> type;
    // The string check must come first, since get_ref throws on another type. A non-string leaves
    // type empty and so shares the message for unknown names.
    if (kind.is_string()) type = document_window_type_from_string(kind.get_ref<const std::string&>());
    if (!type)
      return util::unexpected(
          std::string("unknown variant, expected one of `Pdf`, `Widgets`, `OscLog`, `OutgoingOscLog`"));
    // The narrowing cast keeps the value because fits_i32 has already limited it.
    return AllWindowLabels{DocumentWindowLabelStruct{static_cast<int32_t>(number.get<int64_t>()), *type}};
  }
  return util::unexpected(std::string("unknown variant, expected `Global` or `Document`"));
}

}  // namespace window_labels
