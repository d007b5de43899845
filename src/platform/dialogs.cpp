// Native message dialogs and file pickers, shown on the main thread without
// waiting: the answer comes back through the caller's callback. Each dialog
// belongs to a window: the one it names, or the one the user works in. It is
// attached to that window (above it, centred on it, brought forward and
// closed with it). Open dialogs are listed so that automated tests can read
// and answer them.
#include <algorithm>
#include <memory>

#include "platform/shell.hpp"

namespace platform {
namespace {

// How long a dialog waits for the window it names to be built (a show asks
// its first questions while its window opens).
constexpr guint kParentWaitMilliseconds = 5000;

// Maps the core's dialog kind to GTK's. The switch names each kind without a default; the return
// after it covers a value outside the three and shows it as plain information.
GtkMessageType message_type(app::DialogKind kind) {
  switch (kind) {
    case app::DialogKind::Info: return GTK_MESSAGE_INFO;
    case app::DialogKind::Warning: return GTK_MESSAGE_WARNING;
    case app::DialogKind::Error: return GTK_MESSAGE_ERROR;
  }
  return GTK_MESSAGE_INFO;
}

// Takes the dialog off the open list by comparing pointers, without touching the widget, so it can
// also run while the widget is being destroyed. Nothing happens when the dialog is not listed.
void forget_dialog(GtkDialog* dialog) {
  std::erase_if(shell().dialogs, [dialog](const OpenDialog& open) { return open.dialog == dialog; });
}

// The callback with the response, once: the user's answer, or "dismissed"
// when the dialog goes without one (its window closed under it).
template <class Answer>
struct PendingAnswer {
  // Moved in by `connect_answer` and kept alive until the dialog's "destroy" signal, which frees
  // the whole struct.
  Answer answer;
  // Set before `answer` runs, so whichever of the two signals comes second finds the answer given
  // and does not call again.
  bool answered = false;
};

// Wires both ways a dialog can end to one callback. A button press arrives as "response", answers,
// then destroys the dialog; the "destroy" that follows sees `answered` and only frees. A dialog
// destroyed with its window skips "response", so "destroy" itself answers with
// GTK_RESPONSE_DELETE_EVENT. The callback must be one that accepts any response code.
template <class Answer>
void connect_answer(GtkDialog* dialog, Answer answer) {
  using Pending = PendingAnswer<Answer>;
  auto* pending = new Pending{std::move(answer)};
  g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog* d, int response, gpointer data) {
                     auto* p = static_cast<Pending*>(data);
                     if (p->answered) return;
                     p->answered = true;
                     // Off the list before the callback runs: a callback that reads the open
                     // dialogs or opens another one no longer finds this one.
                     forget_dialog(d);
                     // The widget still exists here. The file picker depends on that, since its
                     // callback reads the chosen path from the chooser.
                     p->answer(response);
                     gtk_widget_destroy(GTK_WIDGET(d));  // frees `p`
                   }),
                   pending);
  g_signal_connect(dialog, "destroy", G_CALLBACK(+[](GtkWidget* d, gpointer data) {
                     // "destroy" is the one place that frees the pending answer, on both ways out;
                     // the unique_ptr covers the early return as well.
                     std::unique_ptr<Pending> p(static_cast<Pending*>(data));
                     if (p->answered) return;
                     p->answered = true;
                     forget_dialog(GTK_DIALOG(d));
                     p->answer(GTK_RESPONSE_DELETE_EVENT);
                   }),
                   pending);
}

// The window the user works in: the focused one, else the one focused last.
GtkWindow* working_window() {
  // An active window ends the search at once. Otherwise the largest `focused_at` wins, and a tie
  // keeps the window met first. With no windows the result is null, which `attach` accepts.
  const ShellWindow* latest = nullptr;
  for (const auto& [_, window] : shell().windows) {
    if (gtk_window_is_active(window.window)) return window.window;
    if (!latest || window.focused_at > latest->focused_at) latest = &window;
  }
  return latest ? latest->window : nullptr;
}

// Ties the dialog to its window. Destroying with the parent is what makes the "destroy" handler in
// `connect_answer` report a dismissed dialog. Without a parent the dialog is centred on the screen
// and stands alone.
void attach(GtkWindow* dialog, GtkWindow* parent) {
  if (!parent) {
    gtk_window_set_position(dialog, GTK_WIN_POS_CENTER);
    return;
  }
  gtk_window_set_transient_for(dialog, parent);
  gtk_window_set_destroy_with_parent(dialog, TRUE);
  gtk_window_set_position(dialog, GTK_WIN_POS_CENTER_ON_PARENT);
}

// The wait ran out: the named window was not built in time, so the dialog is shown on the working
// window instead of being lost. The entry is found by its timeout id, as several dialogs may wait
// for the same label.
gboolean show_awaiting_on_working_window(gpointer data) {
  auto* timeout_of = static_cast<guint*>(data);
  auto& awaiting = shell().awaiting_dialogs;
  auto it = std::find_if(awaiting.begin(), awaiting.end(),
                         [timeout_of](const AwaitingDialog& d) { return d.timeout == *timeout_of; });
  if (it != awaiting.end()) {
    // Moved out and erased before it runs, because showing a dialog may change the waiting list
    // and invalidate `it`.
    auto show = std::move(it->show);
    awaiting.erase(it);
    show(working_window());
  }
  // Ends the timeout after one run; GLib then calls the deleter given in `show_for_window`, which
  // frees `timeout_of`.
  return G_SOURCE_REMOVE;
}

// Runs `show` with the window the dialog belongs to.
void show_for_window(const std::string& label, std::function<void(GtkWindow*)> show,
                     std::string withdraw_key = {}) {
  // Three cases: no label means the working window, a label already built means that window, and
  // an unknown label puts the dialog on the waiting list. In the last case `show` runs later, from
  // `show_dialogs_awaiting` or from the timeout, whichever comes first.
  if (label.empty()) return show(working_window());
  if (ShellWindow* window = find_window(label)) return show(window->window);
  // The callback needs the timeout's own id, which is known only once the timeout has been added.
  // Hence a heap cell, filled in afterwards and freed by the source's deleter whether the timeout
  // fires or is removed.
  auto* timeout_of = new guint(0);
  *timeout_of = g_timeout_add_full(G_PRIORITY_DEFAULT, kParentWaitMilliseconds, show_awaiting_on_working_window,
                                   timeout_of, [](gpointer data) { delete static_cast<guint*>(data); });
  shell().awaiting_dialogs.push_back({label, std::move(show), *timeout_of, std::move(withdraw_key)});
}

// Gives each filter two patterns per extension, all lower and all upper case: "pdf" yields "*.pdf"
// and "*.PDF". The chooser takes over each new filter, so nothing is released here but the two
// strings.
void add_filters(GtkFileChooser* chooser, const std::vector<app::FileFilter>& filters) {
  for (const auto& filter : filters) {
    GtkFileFilter* gtk_filter = gtk_file_filter_new();
    gtk_file_filter_set_name(gtk_filter, filter.name.c_str());
    for (const auto& extension : filter.extensions) {
      gchar* lower = g_ascii_strdown(extension.c_str(), -1);
      gchar* upper = g_ascii_strup(extension.c_str(), -1);
      gtk_file_filter_add_pattern(gtk_filter, (std::string("*.") + lower).c_str());
      gtk_file_filter_add_pattern(gtk_filter, (std::string("*.") + upper).c_str());
      g_free(lower);
      g_free(upper);
    }
    gtk_file_chooser_add_filter(chooser, gtk_filter);
  }
}

}  // namespace

// Shows the dialogs that waited for this window. Without such a window it does nothing, and their
// timeouts keep running.
void show_dialogs_awaiting(const std::string& label) {
  ShellWindow* window = find_window(label);
  if (!window) return;
  // Entries are moved to a local list first, since `show` may add to the shared one while we loop.
  std::vector<AwaitingDialog> ready;
  std::erase_if(shell().awaiting_dialogs, [&](AwaitingDialog& awaiting) {
    if (awaiting.label != label) return false;
    ready.push_back(std::move(awaiting));
    return true;
  });
  for (auto& dialog : ready) {
    // The timeout goes first, or it would still fire for a dialog already shown. Removing it also
    // frees its heap cell.
    g_source_remove(dialog.timeout);
    dialog.show(window->window);
  }
}

// Raises the window first and its dialogs after it, so that they end up in front.
void present_with_dialogs(GtkWindow* window) {
  gtk_window_present(window);
  for (const OpenDialog& open : shell().dialogs)
    if (gtk_window_get_transient_for(GTK_WINDOW(open.dialog)) == window) gtk_window_present(GTK_WINDOW(open.dialog));
}

// The label of the window the dialog is attached to, or an empty string when it has no parent or
// the parent is not one of the shell's windows.
std::string parent_label_of(GtkDialog* dialog) {
  GtkWindow* parent = gtk_window_get_transient_for(GTK_WINDOW(dialog));
  for (const auto& [label, window] : shell().windows)
    if (parent && window.window == parent) return label;
  return {};
}

// The yes-or-no form of `show_choice_dialog`: a dismissed dialog counts as false, the same as
// Cancel.
void show_message_dialog(app::MessageDialog spec, std::function<void(bool)> answered) {
  show_choice_dialog(std::move(spec), [answered = std::move(answered)](std::optional<bool> chosen) {
    answered(chosen.value_or(false));
  });
}

void show_choice_dialog(app::MessageDialog spec, std::function<void(std::optional<bool>)> answered,
                        std::string withdraw_key) {
  // Copied before the lambda below moves `spec` and `withdraw_key` away. The key is needed twice:
  // on the waiting list and, once shown, on the open list.
  const std::string label = spec.parent_label;
  const std::string key = withdraw_key;
  // Good for one call only: it moves `answered` and the key out of itself when it runs.
  auto show = [spec = std::move(spec), answered = std::move(answered),
               withdraw_key = std::move(withdraw_key)](GtkWindow* parent) mutable {
    // An `ok_label` is what asks for two buttons. Without it the dialog has GTK's single OK button
    // and `cancel_label` is not used.
    const bool two_buttons = spec.ok_label.has_value();
    // "%s": the message is shown as text, never read as markup.
    GtkWidget* widget = gtk_message_dialog_new(nullptr, GtkDialogFlags(0), message_type(spec.kind),
                                               two_buttons ? GTK_BUTTONS_NONE : GTK_BUTTONS_OK, "%s",
                                               spec.message.c_str());
    GtkDialog* dialog = GTK_DIALOG(widget);
    if (two_buttons) {
      gtk_dialog_add_button(dialog, spec.cancel_label.value_or("Cancel").c_str(), GTK_RESPONSE_CANCEL);
      gtk_dialog_add_button(dialog, spec.ok_label->c_str(), GTK_RESPONSE_OK);
      gtk_dialog_set_default_response(dialog, GTK_RESPONSE_OK);
    }
    gtk_window_set_title(GTK_WINDOW(widget), spec.title.c_str());
    attach(GTK_WINDOW(widget), parent);
    shell().dialogs.push_back({dialog, "message", spec.title, spec.message, std::move(withdraw_key)});
    connect_answer(dialog, [answered = std::move(answered)](int response) {
      // Stays empty for any other response, such as GTK_RESPONSE_DELETE_EVENT, so callers can tell
      // "dismissed" from a clear no.
      std::optional<bool> chosen;
      if (response == GTK_RESPONSE_OK || response == GTK_RESPONSE_YES) chosen = true;
      if (response == GTK_RESPONSE_CANCEL || response == GTK_RESPONSE_NO) chosen = false;
      answered(chosen);
    });
    gtk_widget_show_all(widget);
  };
  show_for_window(label, std::move(show), key);
}

// Takes back a dialog by key, whether still waiting or already open. Waiting ones are dropped
// without calling their callback; an open one is answered as dismissed. An empty key is refused
// because dialogs shown without a key carry an empty one and would match.
void withdraw_message_dialog(const std::string& key) {
  if (key.empty()) return;
  // Not shown yet (its window is still being built): it never will be.
  std::vector<AwaitingDialog> withdrawn;
  std::erase_if(shell().awaiting_dialogs, [&](AwaitingDialog& awaiting) {
    if (awaiting.withdraw_key != key) return false;
    withdrawn.push_back(std::move(awaiting));
    return true;
  });
  for (const auto& dialog : withdrawn) g_source_remove(dialog.timeout);
  for (const auto& open : shell().dialogs) {
    if (open.withdraw_key != key) continue;
    gtk_dialog_response(open.dialog, GTK_RESPONSE_DELETE_EVENT);
    // The response handler has just erased this entry from the list being walked, so the loop must
    // not go on. One open dialog is withdrawn per call.
    return;
  }
}

// Shows an open or save picker and answers with the chosen path, or nothing when the user cancels
// or the dialog goes away. It takes the same road as messages but has no withdraw key.
void show_file_dialog(app::FileDialog spec, bool save, std::function<void(std::optional<std::string>)> answered) {
  const std::string label = spec.parent_label;
  show_for_window(label, [spec = std::move(spec), save, answered = std::move(answered)](GtkWindow* parent) mutable {
    GtkWidget* widget = gtk_file_chooser_dialog_new(
        spec.title.c_str(), nullptr, save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN, "_Cancel",
        GTK_RESPONSE_CANCEL, save ? "_Save" : "_Open", GTK_RESPONSE_ACCEPT, nullptr);
    auto* chooser = GTK_FILE_CHOOSER(widget);
    add_filters(chooser, spec.filters);
    if (spec.directory) gtk_file_chooser_set_current_folder(chooser, spec.directory->c_str());
    if (save) {
      gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
      if (spec.file_name) gtk_file_chooser_set_current_name(chooser, spec.file_name->c_str());
    }
    attach(GTK_WINDOW(widget), parent);
    GtkDialog* dialog = GTK_DIALOG(widget);
    shell().dialogs.push_back({dialog, save ? "save" : "open", spec.title, {}, {}});
    connect_answer(dialog, [chooser, answered = std::move(answered)](int response) {
      std::optional<std::string> path;
      // The chooser is read only on this response. When the window takes the dialog down, the code
      // is GTK_RESPONSE_DELETE_EVENT and the chooser, by then being destroyed, is left alone.
      if (response == GTK_RESPONSE_ACCEPT) {
        if (gchar* chosen = gtk_file_chooser_get_filename(chooser)) {
          path = chosen;
          g_free(chosen);
        }
      }
      answered(std::move(path));
    });
    gtk_widget_show_all(widget);
  });
}

}  // namespace platform
