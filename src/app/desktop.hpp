#pragma once
// What the core asks of the desktop: windows addressed by label, native
// dialogs, the URL opener, the appearance, quitting and restarting. The
// platform layer implements it on GTK; tests use fakes. No GTK type crosses
// this header.
//
// Every operation may be called from any thread. Callbacks run on the
// desktop's main thread; they must hand longer work to the runtime.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "util/expected.hpp"

namespace app {

struct Size {
  int width = 0;
  int height = 0;
  bool operator==(const Size&) const = default;
};

struct Position {
  int x = 0;
  int y = 0;
  bool operator==(const Position&) const = default;
};

// A window's geometry in physical pixels, with the scale that turns logical
// pixels into physical ones.
struct WindowGeometry {
  Position outer_position;
  Size inner_size;
  double scale_factor = 1.0;
};

enum class WindowEventKind { Moved, Resized, CloseRequested, Focused };

// Which read of a window's geometry failed, and the desktop's reason.
struct GeometryReadError {
  enum class Step { Position, Size, ScaleFactor };
  Step step;
  std::string text;
};
using WindowGeometryRead = util::Expected<WindowGeometry, GeometryReadError>;

struct WindowEvent {
  std::string label;
  WindowEventKind kind;
  // Moved, resized and close requested: the geometry as the event happened,
  // read before a closing window goes.
  std::optional<WindowGeometryRead> geometry = std::nullopt;
};

struct WindowOptions {
  std::string label;
  std::string page;  // URL path of the page with its query or fragment
  std::string title;
  std::optional<Size> inner_size;      // logical pixels; the platform's default otherwise
  std::optional<Size> min_inner_size;  // logical pixels
  std::optional<Position> position;    // logical pixels; the platform places it otherwise
  // A close request (title-bar button, Alt+F4, a page's close) is reported
  // as WindowEventKind::CloseRequested. When set, it is not carried out: the
  // owner closes the window with `close_window` if it agrees.
  bool intercept_close = false;
  std::function<void(const WindowEvent&)> on_event;  // main thread
};

enum class OpenOutcome { Built, Focused };
using OpenResult = util::Expected<OpenOutcome, std::string>;

// RequestAttention marks the window as wanting the user's attention once.
enum class WindowAction { Minimize, Maximize, Unmaximize, ToggleMaximize, Lower, Focus, RequestAttention };

enum class DialogKind { Info, Warning, Error };

struct MessageDialog {
  std::string title;
  std::string message;
  DialogKind kind = DialogKind::Info;
  // Empty: the platform's single OK button. Otherwise the OK-role label and
  // the cancel-role label.
  std::optional<std::string> ok_label;
  std::optional<std::string> cancel_label;
  std::string parent_label;  // window to attach to; empty for none
};

struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;  // without dots
};

struct FileDialog {
  std::string title;
  std::vector<FileFilter> filters;
  std::optional<std::string> directory;
  std::optional<std::string> file_name;
  std::string parent_label;
};

enum class Appearance { System, Light, Dark };

class Desktop {
 public:
  virtual ~Desktop() = default;

  // Brings the window with `options.label` to the front when it exists,
  // otherwise builds it. Looking up and building are one step, so two
  // concurrent requests never build two windows.
  virtual void open_window(WindowOptions options, std::function<void(OpenResult)> done) = 0;
  // Closes the window at once, without a close request.
  virtual void close_window(const std::string& label) = 0;
  virtual void window_action(const std::string& label, WindowAction action) = 0;
  // Brings an existing window to the front with the focus; the error says
  // why it could not (no window with that label is one reason).
  virtual void focus_window(const std::string& label,
                            std::function<void(util::Expected<std::monostate, std::string>)> done) {
    window_action(label, WindowAction::Focus);
    done(std::monostate{});
  }
  virtual void set_window_title(const std::string& label, const std::string& title) = 0;
  // Nothing when no window has that label.
  virtual void window_geometry(const std::string& label,
                               std::function<void(std::optional<WindowGeometry>)> done) = 0;
  virtual void window_labels(std::function<void(std::vector<std::string>)> done) = 0;
  // The label of the window that has the focus, if any.
  virtual void focused_window(std::function<void(std::optional<std::string>)> done) { done(std::nullopt); }

  // The answer is true exactly when the OK-role button was chosen.
  virtual void show_message(MessageDialog dialog, std::function<void(bool)> answered) = 0;
  // A message its owner may take back: `withdraw_message` with the same key
  // closes it as if it had been dismissed (nothing when it is not open).
  virtual void show_withdrawable_message(MessageDialog dialog, std::string key, std::function<void(bool)> answered) {
    (void)key;
    show_message(std::move(dialog), std::move(answered));
  }
  virtual void withdraw_message(const std::string& key) { (void)key; }
  // A dialog with two buttons that tells them apart from closing it: true
  // for the OK-role button, false for the cancel-role one, nothing when the
  // dialog was closed otherwise. By default closing counts as cancel.
  virtual void ask_choice(MessageDialog dialog, std::function<void(std::optional<bool>)> answered) {
    show_message(std::move(dialog), [answered = std::move(answered)](bool ok) { answered(ok); });
  }
  // The chosen path, or nothing when cancelled.
  virtual void pick_file(FileDialog dialog, std::function<void(std::optional<std::string>)> answered) = 0;
  virtual void pick_save_path(FileDialog dialog, std::function<void(std::optional<std::string>)> answered) = 0;

  // Hands the URL to the user's default handler for its scheme.
  virtual void open_url(const std::string& url, std::function<void(util::Expected<bool, std::string>)> done) = 0;
  virtual void set_appearance(Appearance appearance) = 0;
  // What a double click on a title bar does on this desktop ("toggle-maximize",
  // "minimize", "none", ...); nothing when the desktop does not say.
  virtual void title_bar_double_click_action(std::function<void(std::optional<std::string>)> done) = 0;

  // An exit asked for by the application itself. Like every exit request it
  // passes only once the exit handshake has granted its permit.
  virtual void quit() = 0;
  // The same, then the program starts again with the same arguments.
  virtual void restart() = 0;
};

}  // namespace app
