// GTK's file chooser over the game window, for the dialogs module.
#include "platform/dialogs/gtk_session.h"
#include "platform/path_names.h"

#include <gtk/gtk.h>

namespace {

// The question GTK would ask for a typed name, for the name with the
// extension added: true to replace the file.
bool ConfirmReplace(const std::string& path)
{
    const std::string name = BaseName(path);
    GtkWidget* ask = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE,
                                            "A file named \xE2\x80\x9C%s\xE2\x80\x9D already exists. "
                                            "Do you want to replace it?",
                                            name.c_str());
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(ask),
                                             "The file already exists in \xE2\x80\x9C%s\xE2\x80\x9D. "
                                             "Replacing it will overwrite the game saved in it.",
                                             FolderOf(path).c_str());
    gtk_dialog_add_button(GTK_DIALOG(ask), "_Cancel", GTK_RESPONSE_CANCEL);
    gtk_dialog_add_button(GTK_DIALOG(ask), "_Replace", GTK_RESPONSE_ACCEPT);
    gtk_dialog_set_default_response(GTK_DIALOG(ask), GTK_RESPONSE_CANCEL);
    gtk_window_set_title(GTK_WINDOW(ask), "Replace Saved Game");
    const bool replace = gtk_dialog_run(GTK_DIALOG(ask)) == GTK_RESPONSE_ACCEPT;
    gtk_widget_destroy(ask);
    SettleGtk();
    return replace;
}

// Points the chooser at a path: its folder and name when saving, the file
// itself (or its folder when it is gone) when opening; with no path, the
// player's documents folder or home.
void StartAt(GtkFileChooser* chooser, FileDialogMode mode, const std::string& given)
{
    if (given.empty()) {
        const char* documents = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS);
        const bool useDocuments = documents && g_file_test(documents, G_FILE_TEST_IS_DIR);
        gtk_file_chooser_set_current_folder(chooser, useDocuments ? documents : g_get_home_dir());
        return;
    }
    // GTK wants whole paths; a drive script's answer may have been relative.
    gchar* whole = g_canonicalize_filename(given.c_str(), nullptr);
    const std::string path = whole;
    g_free(whole);
    if (mode == FileDialogMode::Open && PathExists(path)) {
        gtk_file_chooser_set_filename(chooser, path.c_str());
        return;
    }
    gtk_file_chooser_set_current_folder(chooser, FolderOf(path).c_str());
    if (mode == FileDialogMode::Save) gtk_file_chooser_set_current_name(chooser, BaseName(path).c_str());
}

}  // namespace

bool RunGtkChooser(const FileDialogSetup& setup, FileDialogMode mode, std::string& fileName)
{
    const bool saving = mode == FileDialogMode::Save;
    GtkFileChooserNative* native = gtk_file_chooser_native_new(
        saving ? "Save Game" : "Open Saved Game", nullptr,
        saving ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN, saving ? "_Save" : "_Open", "_Cancel");
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(native);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(native), TRUE);
    gtk_file_chooser_set_local_only(chooser, TRUE);
    if (saving) gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, setup.filterName.c_str());
    gtk_file_filter_add_pattern(filter, setup.filterPattern.c_str());
    gtk_file_chooser_add_filter(chooser, filter);  // takes the filter

    bool chosen = false;
    {
        // Its hooks and handlers must be gone before the dialog is.
        OverGameWindow over(setup.owner);
        std::string startAt = fileName;
        for (;;) {
            StartAt(chooser, mode, startAt);
            const gint response = gtk_native_dialog_run(GTK_NATIVE_DIALOG(native));
            SettleGtk();
            if (response != GTK_RESPONSE_ACCEPT) break;
            gchar* picked = gtk_file_chooser_get_filename(chooser);
            if (!picked) {
                Host().log("File chooser: the chosen file is not a local file");
                break;
            }
            const std::string path = picked;
            g_free(picked);
            const std::string extended = Host().withDefaultExtension(path, setup.defaultExtension, mode);
            // GTK asked before replacing the name as typed; the name it becomes
            // needs the same question.
            if (saving && extended != path && PathExists(extended) && !ConfirmReplace(extended)) {
                startAt = path;
                continue;
            }
            fileName = extended;
            chosen = true;
            break;
        }
    }
    g_object_unref(native);
    SettleGtk();
    return chosen;
}
