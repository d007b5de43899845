// Native message dialogs and file pickers, shown on the main thread without
// waiting: the answer comes back through the caller's callback. Open dialogs
// are listed so that automated tests can read and answer them.
#include <memory>

#include "platform/shell.hpp"

namespace platform {
namespace {

GtkMessageType message_type(app::DialogKind kind) {
  switch (kind) {
    case app::DialogKind::Info: return GTK_MESSAGE_INFO;
    case app::DialogKind::Warning: return GTK_MESSAGE_WARNING;
    case app::DialogKind::Error: return GTK_MESSAGE_ERROR;
  }
  return GTK_MESSAGE_INFO;
}

void forget_dialog(GtkDialog* dialog) {
  std::erase_if(shell().dialogs, [dialog](const OpenDialog& open) { return open.dialog == dialog; });
}

// Runs the callback with the response once and destroys the dialog.
template <class Answer>
void on_response(GtkDialog* dialog, int response, Answer answer) {
  forget_dialog(dialog);
  answer(response);
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

template <class Answer>
void connect_response(GtkDialog* dialog, Answer answer) {
  auto* boxed = new Answer(std::move(answer));
  g_signal_connect_data(
      dialog, "response",
      G_CALLBACK(+[](GtkDialog* d, int response, gpointer data) {
        on_response(d, response, std::move(*static_cast<Answer*>(data)));
      }),
      boxed, [](gpointer data, GClosure*) { delete static_cast<Answer*>(data); }, GConnectFlags(0));
}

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

GtkWindow* parent_window(const std::string& label) {
  ShellWindow* window = label.empty() ? nullptr : find_window(label);
  return window ? window->window : nullptr;
}

void show_message_dialog(app::MessageDialog spec, std::function<void(bool)> answered) {
  show_choice_dialog(std::move(spec), [answered = std::move(answered)](std::optional<bool> chosen) {
    answered(chosen.value_or(false));
  });
}

void show_choice_dialog(app::MessageDialog spec, std::function<void(std::optional<bool>)> answered) {
  GtkWindow* parent = parent_window(spec.parent_label);
  const bool two_buttons = spec.ok_label.has_value();
  // "%s": the message is shown as text, never read as markup.
  GtkWidget* widget =
      gtk_message_dialog_new(parent, parent ? GTK_DIALOG_DESTROY_WITH_PARENT : GtkDialogFlags(0),
                             message_type(spec.kind), two_buttons ? GTK_BUTTONS_NONE : GTK_BUTTONS_OK, "%s",
                             spec.message.c_str());
  GtkDialog* dialog = GTK_DIALOG(widget);
  if (two_buttons) {
    gtk_dialog_add_button(dialog, spec.cancel_label.value_or("Cancel").c_str(), GTK_RESPONSE_CANCEL);
    gtk_dialog_add_button(dialog, spec.ok_label->c_str(), GTK_RESPONSE_OK);
    gtk_dialog_set_default_response(dialog, GTK_RESPONSE_OK);
  }
  gtk_window_set_title(GTK_WINDOW(widget), spec.title.c_str());
  shell().dialogs.push_back({dialog, "message", spec.title, spec.message});
  connect_response(dialog, [answered = std::move(answered)](int response) {
    std::optional<bool> chosen;
    if (response == GTK_RESPONSE_OK || response == GTK_RESPONSE_YES) chosen = true;
    if (response == GTK_RESPONSE_CANCEL || response == GTK_RESPONSE_NO) chosen = false;
    answered(chosen);
  });
  gtk_widget_show_all(widget);
}

void show_file_dialog(app::FileDialog spec, bool save, std::function<void(std::optional<std::string>)> answered) {
  GtkWindow* parent = parent_window(spec.parent_label);
  GtkWidget* widget = gtk_file_chooser_dialog_new(
      spec.title.c_str(), parent, save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN, "_Cancel",
      GTK_RESPONSE_CANCEL, save ? "_Save" : "_Open", GTK_RESPONSE_ACCEPT, nullptr);
  auto* chooser = GTK_FILE_CHOOSER(widget);
  add_filters(chooser, spec.filters);
  if (spec.directory) gtk_file_chooser_set_current_folder(chooser, spec.directory->c_str());
  if (save) {
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    if (spec.file_name) gtk_file_chooser_set_current_name(chooser, spec.file_name->c_str());
  }
  GtkDialog* dialog = GTK_DIALOG(widget);
  shell().dialogs.push_back({dialog, save ? "save" : "open", spec.title, {}});
  connect_response(dialog, [chooser, answered = std::move(answered)](int response) {
    std::optional<std::string> path;
    if (response == GTK_RESPONSE_ACCEPT) {
      if (gchar* chosen = gtk_file_chooser_get_filename(chooser)) {
        path = chosen;
        g_free(chosen);
      }
    }
    answered(std::move(path));
  });
  gtk_widget_show_all(widget);
}

}  // namespace platform
