#include "commands/pdf_import_commands.hpp"

#include "pdf_import/pending_import.hpp"

namespace commands {

CommandResult take_pending_pdf_import_command(CommandCall&) {
  auto path = pdf_import::take_pending_pdf_import();
  return path ? Json(std::move(*path)) : Json(nullptr);
}

}  // namespace commands
