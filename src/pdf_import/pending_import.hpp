#pragma once
// The path of a PDF the desktop asked us to open, waiting for the welcome
// page's import dialog to take it. One slot for the whole process.
#include <optional>
#include <string>

namespace pdf_import {

// Replaces whatever was waiting.
void set_pending_pdf_import(std::string path);
// Empties the slot and answers what it held.
std::optional<std::string> take_pending_pdf_import();

}  // namespace pdf_import
