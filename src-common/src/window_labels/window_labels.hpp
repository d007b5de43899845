#pragma once
// Window labels: the text that names every window. Global windows have a
// fixed label; a document window's label carries the document number and the
// window kind ("Document:3-Widgets"). Core and pages parse and print labels
// with this same code.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

#include "util/expected.hpp"

namespace window_labels {

enum class GlobalWindowLabels { Welcome, Acknowledgements, Update, Documentation, MobileMain };
enum class DocumentWindowType { Pdf, Widgets, OscLog, OutgoingOscLog };

struct DocumentWindowLabelStruct {
  int32_t document_number = 0;
  DocumentWindowType window_type = DocumentWindowType::Pdf;
  bool operator==(const DocumentWindowLabelStruct&) const = default;
};

using AllWindowLabels = std::variant<GlobalWindowLabels, DocumentWindowLabelStruct>;

// Why a text is not a document window label; `text()` is what users see.
struct DocumentWindowLabelStructTryFromError {
  enum class Kind { MissingPrefix, InvalidFormat, InvalidDocumentNumber, InvalidDocumentType };
  Kind kind;
  std::string reason;  // integer-parsing reason for InvalidDocumentNumber
  std::string text() const;
};

struct WindowLabelParseError {
  enum class Kind { UnrecognisedLabel, InvalidDocumentLabel };
  Kind kind;
  std::string label;                                   // UnrecognisedLabel
  DocumentWindowLabelStructTryFromError inner{};       // InvalidDocumentLabel
  std::string text() const;
};

struct DocumentIdFromWindowError {
  std::string text() const { return "Window does not have an associated document ID"; }
};

std::string_view to_string(GlobalWindowLabels label);
std::string_view to_string(DocumentWindowType type);
std::optional<DocumentWindowType> document_window_type_from_string(std::string_view text);
std::string to_string(const DocumentWindowLabelStruct& label);
std::string to_string(const AllWindowLabels& label);

util::Expected<DocumentWindowLabelStruct, DocumentWindowLabelStructTryFromError> parse_document_window_label(
    std::string_view text);
util::Expected<AllWindowLabels, WindowLabelParseError> parse_window_label(std::string_view text);

// The label of the same document's script window.
std::string get_pdf_window_label(const DocumentWindowLabelStruct& label);
util::Expected<int32_t, DocumentIdFromWindowError> document_id_from_window(const AllWindowLabels& label);

// Record form: {"Global": "Update"} or {"Document": {"document_number": 2, "window_type": "Pdf"}}.
nlohmann::ordered_json to_record(const AllWindowLabels& label);
util::Expected<AllWindowLabels, std::string> from_record(const nlohmann::ordered_json& record);

}  // namespace window_labels
