// The help window: opened at a page (or the page shown last), turned to a
// requested page through "OpenDocumentation" when it is already open, and
// remembering its geometry: the last of a burst of moves and resizes is
// written 250 ms after it, and a close writes at once.
#include <chrono>
#include <memory>
#include <mutex>
#include <system_error>

#include <algorithm>

#include "app/pages.hpp"
#include "dialogues/message_dialogs.hpp"
#include "dialogues/stored_settings.hpp"
#include "file_struct/json_io/messages.hpp"
#include "global_windows/documentation_geometry.hpp"
#include "global_windows/documentation_pages.hpp"
#include "global_windows/global_windows.hpp"
#include "logging/log.hpp"
#include "menu_bar_and_events/event_bus.hpp"
#include "runtime/spawn.hpp"
#include "runtime/timer.hpp"
#include "settings/persistent_store_key.hpp"
#include "window_labels/window_labels.hpp"

namespace global_windows {
namespace {

using settings::PersistentStoreKey;

const logging::Target log_target("orvelle::global_windows::open_documentation_window");
constexpr std::chrono::milliseconds kSaveDelay{250};

// Nothing when absent, or when the store cannot be read (the user is told).
std::optional<nlohmann::ordered_json> stored(const app::AppHandle& app, PersistentStoreKey key) {
  return dialogues::read_setting(app, key).value_or(std::nullopt);
}

// At most one geometry save waits at a time; a newer one replaces it.
struct PendingSave {
  std::mutex mutex;
  runtime::DropGuard save;
};

runtime::Task<void> save_later(app::AppHandle app, DocumentationWindowGeometry geometry) {
  co_await runtime::sleep_for(kSaveDelay);
  persist_documentation_window_geometry(app, geometry);
}

const char* read_warning(app::GeometryReadError::Step step) {
  switch (step) {
    case app::GeometryReadError::Step::Position: return "Could not read documentation window position: ";
    case app::GeometryReadError::Step::Size: return "Could not read documentation window size: ";
    case app::GeometryReadError::Step::ScaleFactor: return "Could not read documentation window scale factor: ";
  }
  return "";
}

// The geometry the window had as the event happened, in logical pixels;
// nothing, with the reason in the log, when it could not be read.
std::optional<DocumentationWindowGeometry> geometry_of(const app::WindowEvent& event) {
  if (!event.geometry) return std::nullopt;
  if (!*event.geometry) {
    log_target.warn("{}{}", read_warning(event.geometry->error().step), event.geometry->error().text);
    return std::nullopt;
  }
  auto geometry = logical_geometry(**event.geometry);
  if (!geometry) log_target.warn("Could not save documentation window geometry with scale factor {}", (*event.geometry)->scale_factor);
  return geometry;
}

// Holds its own copy of the handle: the window outlives the opener's call.
// Runs on the desktop's main thread, as the window's events arrive.
std::function<void(const app::WindowEvent&)> geometry_keeper(const app::AppHandle& app) {
  auto pending = std::make_shared<PendingSave>();
  return [app, pending](const app::WindowEvent& event) {
    switch (event.kind) {
      case app::WindowEventKind::Moved:
      case app::WindowEventKind::Resized: {
        auto geometry = geometry_of(event);
        if (!geometry) break;
        try {
          std::lock_guard lock(pending->mutex);
          pending->save = runtime::spawn_guarded(app.executor, save_later(app, *geometry), "save help window geometry");
        } catch (const std::system_error&) {
          log_target.warn("Could not schedule documentation window settings save");
        }
        break;
      }
      case app::WindowEventKind::CloseRequested: {
        // Written here, before the window goes: a move or resize just before
        // the close is kept.
        if (auto geometry = geometry_of(event)) persist_documentation_window_geometry(app, *geometry);
        try {
          std::lock_guard lock(pending->mutex);
          pending->save.reset();
        } catch (const std::system_error& error) {
          log_target.warn("Could not cancel pending documentation window settings save: {}", error.what());
        }
        break;
      }
      case app::WindowEventKind::Focused: break;
    }
  };
}

// Why a stored value is not a help page id, as the JSON reader says it.
std::optional<std::string> documentation_page_error(const nlohmann::ordered_json& value) {
  namespace messages = file_struct::json_io::messages;
  if (!value.is_string()) return messages::invalid_type(value, "variant identifier");
  const auto& text = value.get_ref<const std::string&>();
  if (is_documentation_page(text)) return std::nullopt;
  return messages::unknown_variant(text, kDocumentationWindowPages);
}

std::string documentation_address(const std::optional<std::string>& page) {
  std::string address(app::pages::kDocumentation);
  if (page) address += "#" + *page;
  return address;
}

}  // namespace

std::optional<DocumentationWindowGeometry> load_documentation_window_geometry(const app::AppHandle& app) {
  auto value = stored(app, PersistentStoreKey::DocumentationWindowGeometry);
  if (!value) return std::nullopt;
  auto geometry = geometry_from_json(*value);
  if (!geometry) {
    log_target.warn("Could not read documentation window geometry from settings: {}", geometry.error());
    return std::nullopt;
  }
  return *geometry;
}

std::optional<std::string> load_documentation_last_page(const app::AppHandle& app) {
  auto value = stored(app, PersistentStoreKey::DocumentationLastPage);
  if (!value) return std::nullopt;
  if (auto error = documentation_page_error(*value)) {
    log_target.warn("Could not read last documentation page from settings: {}", *error);
    return std::nullopt;
  }
  return value->get<std::string>();
}

void persist_documentation_window_geometry(const app::AppHandle& app, const DocumentationWindowGeometry& geometry) {
  dialogues::write_setting(app, PersistentStoreKey::DocumentationWindowGeometry, to_json(geometry));
}

boost::asio::awaitable<WindowResult> open_documentation_window(const app::AppHandle& app,
                                                               std::optional<std::string> page) {
  app::WindowOptions options;
  options.label = std::string(window_labels::to_string(window_labels::GlobalWindowLabels::Documentation));
  options.title = "Documentation";
  options.inner_size = app::Size{500, 500};
  options.min_inner_size = app::Size{300, 300};
  options.on_event = geometry_keeper(app);
  // Building reads the settings; an open window is only focused, so the
  // settings file is neither read nor its errors shown then.
  const bool requested_page = page.has_value();
  if (co_await window_exists(app, options.label)) {
    options.page = documentation_address(page);
  } else {
    options.page = documentation_address(page ? page : load_documentation_last_page(app));
    if (auto geometry = load_documentation_window_geometry(app)) {
      options.inner_size = app::Size{int(std::min<uint32_t>(geometry->width, 32767)),
                                     int(std::min<uint32_t>(geometry->height, 32767))};
      options.position = app::Position{geometry->x, geometry->y};
    }
  }
  auto opened = co_await open_or_focus(app, std::move(options));
  if (!opened) co_return util::unexpected(std::move(opened.error()));
  if (*opened == app::OpenOutcome::Focused && requested_page) {
    (void)events::emit_event(*app.events, events::AppEvent::OpenDocumentation, events::Json(*page));
  }
  co_return std::monostate{};
}

}  // namespace global_windows
