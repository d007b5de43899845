/*
 * Resolves a document's actor in two stages: a window label becomes a document number without
 * suspending, then the number goes to the caller's lookup, which is awaited. A failed stage
 * returns at once with its own error kind, so the lookup is not asked about a label that names no
 * document. Nothing is kept between calls.
 */
#include "state/document/lookup.hpp"

#include "state/document/instance_actor.hpp"

namespace document_state {

runtime::Task<DocumentActorLookup> get_document_instance_actor(const FindDocument& find, std::int32_t number) {
  // Calling an empty std::function would throw, so it is answered as an unknown number instead.
  if (!find) co_return util::unexpected(GetDocumentInstanceActorError{"No document instance found for ID " + std::to_string(number)});
  auto found = co_await find(number);
  if (!found) co_return util::unexpected(GetDocumentInstanceActorError{std::move(found.error())});
  co_return std::move(*found);
}

util::Expected<std::int32_t, GetDocumentInstanceActorFromWindowLabelError> document_number_of_window(
    const std::string& label) {
  using Error = GetDocumentInstanceActorFromWindowLabelError;
  auto parsed = window_labels::parse_window_label(label);
  if (!parsed) return util::unexpected(Error{Error::Kind::UnparsableLabel, parsed.error().text()});
  if (const auto* global = std::get_if<window_labels::GlobalWindowLabels>(&*parsed)) {
    if (*global == window_labels::GlobalWindowLabels::MobileMain) return 1;
    return util::unexpected(
        Error{Error::Kind::NotADocument, "Parsed window is not a document: " + std::string(window_labels::to_string(*global))});
  }
  // std::get cannot throw here, because both paths of the global case above have returned.
  return std::get<window_labels::DocumentWindowLabelStruct>(*parsed).document_number;
}

runtime::Task<util::Expected<DocumentActorRef, GetDocumentInstanceActorFromWindowLabelError>>
get_document_instance_actor_from_window(const FindDocument& find, const std::string& label) {
  using Error = GetDocumentInstanceActorFromWindowLabelError;
  auto number = document_number_of_window(label);
  if (!number) co_return util::unexpected(std::move(number.error()));
  auto found = co_await get_document_instance_actor(find, *number);
  // Takes the bare cause, since text() of either error adds the same prefix.
  if (!found) co_return util::unexpected(Error{Error::Kind::Lookup, std::move(found.error().cause)});
  co_return std::move(*found);
}

}  // namespace document_state
