#include "platform/file_chooser.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "engine/hge.h"
#include "engine/modal.h"
#include "platform/system.h"

// GTK and the window system's headers last: X11's macros (None, Status...)
// must not meet the game's own names.
#include <SDL.h>
#include <SDL_syswm.h>
#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

namespace {

void Log(const std::string& line)
{
    HGE* engine = hgeCreate(HGE_VERSION);
    engine->System_Log("%s", line.c_str());
    engine->Release();
}

bool Exists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

std::string BaseName(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Room left between a fitted chooser and the game window's edges.
constexpr int kChooserMargin = 48;

// Where the game window is, for placing the dialog over it.
struct Owner {
    bool placed = false;
    int centerX = 0, centerY = 0;
    int width = 0, height = 0;
    GdkWindow* window = nullptr;  // the game window as GDK sees it (X11), or null
    GtkWindow* chooser = nullptr;  // GTK's own chooser dialog, once shown
    GtkWidget* sizer = nullptr;    // the part of it that settles its size (held)
};

// The top-level windows GTK shows while the chooser runs (the chooser
// itself, a question it asks) that have no GTK parent of their own.
GtkWindow* OwnWindow(const GValue* values)
{
    GObject* object = G_OBJECT(g_value_get_object(&values[0]));
    if (!GTK_IS_WINDOW(object)) return nullptr;
    GtkWindow* window = GTK_WINDOW(object);
    if (gtk_window_get_window_type(window) != GTK_WINDOW_TOPLEVEL || gtk_window_get_transient_for(window))
        return nullptr;
    return window;
}

// Centred on the game window; a chooser larger than it (GTK's own size,
// without one the player left it at, is most of a screen) fits inside it, so
// the game is still seen around it. Runs as the window is about to be
// realized, when its size is settled but not yet given to the window system.
// Where a window shown over the game window goes: centred on it, and a
// chooser larger than it (GTK's own size, when the player has not left it at
// another, is most of a screen) fitted inside, so the game is still seen
// around it.
void Place(GtkWindow* window, const Owner& owner)
{
    int width = 0, height = 0;
    gtk_window_get_size(window, &width, &height);
    const int fitWidth = owner.width - 2 * kChooserMargin;
    const int fitHeight = owner.height - 2 * kChooserMargin;
    if (GTK_IS_FILE_CHOOSER(window) && fitWidth > 0 && fitHeight > 0 && (width > fitWidth || height > fitHeight)) {
        width = std::min(width, fitWidth);
        height = std::min(height, fitHeight);
        gtk_window_resize(window, width, height);
    }
    gtk_window_move(window, std::max(0, owner.centerX - width / 2), std::max(0, owner.centerY - height / 2));
}

// The chooser settles its size again as it is mapped: place it once more.
void ChooserSized(GtkWidget*, gpointer data)
{
    const Owner* owner = static_cast<const Owner*>(data);
    if (owner->chooser) Place(owner->chooser, *owner);
}

void FindChooserWidget(GtkWidget* widget, gpointer data)
{
    GtkWidget** found = static_cast<GtkWidget**>(data);
    if (*found) return;
    if (GTK_IS_FILE_CHOOSER_WIDGET(widget)) {
        *found = widget;
    } else if (GTK_IS_CONTAINER(widget)) {
        gtk_container_forall(GTK_CONTAINER(widget), FindChooserWidget, data);
    }
}

// Runs as a window is about to be realized, before the window system has it.
gboolean PlaceOverOwner(GSignalInvocationHint*, guint, const GValue* values, gpointer data)
{
    Owner* owner = static_cast<Owner*>(data);
    GtkWindow* window = OwnWindow(values);
    if (!window || !owner->placed) return TRUE;
    Place(window, *owner);
    GtkWidget* inner = nullptr;
    FindChooserWidget(GTK_WIDGET(window), &inner);
    if (inner && !owner->sizer) {
        owner->chooser = window;
        owner->sizer = GTK_WIDGET(g_object_ref(inner));
        g_signal_connect_after(inner, "default-size-changed", G_CALLBACK(ChooserSized), owner);
    }
    return TRUE;  // stay installed until the chooser is done
}

// And transient for it, so the window manager keeps it above the game and
// in front. Runs as the window is about to be mapped: it has its window in
// the window system, which the window manager has not seen yet.
gboolean MakeTransient(GSignalInvocationHint*, guint, const GValue* values, gpointer data)
{
    const Owner* owner = static_cast<const Owner*>(data);
    GtkWindow* window = OwnWindow(values);
    GdkWindow* own = window ? gtk_widget_get_window(GTK_WIDGET(window)) : nullptr;
    if (own && owner->window) gdk_window_set_transient_for(own, owner->window);
    return TRUE;
}

// GTK is started on the game window's display the first time a chooser is
// needed; false (kept for the run) when it cannot be.
bool StartGtk(const std::string& driver)
{
    static int started = 0;  // 1 running, -1 failed
    if (started == 0) {
        // The game's number formats stay the C locale's.
        gtk_disable_setlocale();
        gdk_set_allowed_backends(driver.c_str());
        started = gtk_init_check(nullptr, nullptr) ? 1 : -1;
    }
    return started == 1;
}

Owner FindOwner(SDL_Window* window)
{
    Owner owner;
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(window, &x, &y);
    SDL_GetWindowSize(window, &w, &h);
    if (w > 0 && h > 0) {
        owner.placed = true;
        owner.width = w;
        owner.height = h;
        owner.centerX = x + w / 2;
        owner.centerY = y + h / 2;
    }
#ifdef GDK_WINDOWING_X11
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    GdkDisplay* display = gdk_display_get_default();
    if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11 && GDK_IS_X11_DISPLAY(display))
        owner.window = gdk_x11_window_foreign_new_for_display(display, info.info.x11.window);
#endif
    return owner;
}

// Lets GTK finish what closing a window asked for (the unmap), so nothing of
// the dialog is left on screen while the game goes on.
void Settle()
{
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
    gdk_display_flush(gdk_display_get_default());
}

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
    Settle();
    return replace;
}

// Points the chooser at a path: its folder and name when saving, the file
// itself (or its folder when it is gone) when opening; with no path, the
// player's documents folder or home.
void StartAt(GtkFileChooser* chooser, FileDialogMode mode, const std::string& path)
{
    if (path.empty()) {
        const char* documents = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS);
        const bool useDocuments = documents && g_file_test(documents, G_FILE_TEST_IS_DIR);
        gtk_file_chooser_set_current_folder(chooser, useDocuments ? documents : g_get_home_dir());
        return;
    }
    if (mode == FileDialogMode::Open && Exists(path)) {
        gtk_file_chooser_set_filename(chooser, path.c_str());
        return;
    }
    gtk_file_chooser_set_current_folder(chooser, FolderOf(path).c_str());
    if (mode == FileDialogMode::Save) gtk_file_chooser_set_current_name(chooser, BaseName(path).c_str());
}

bool RunGtkChooser(const FileDialogSetup& setup, FileDialogMode mode, std::string& fileName)
{
    const bool saving = mode == FileDialogMode::Save;
    GtkFileChooserNative* native = gtk_file_chooser_native_new(
        saving ? "Save Game" : "Open Saved Game", nullptr,
        saving ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN, saving ? "_Save" : "_Open",
        "_Cancel");
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(native);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(native), TRUE);
    gtk_file_chooser_set_local_only(chooser, TRUE);
    if (saving) gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, setup.filterName.c_str());
    gtk_file_filter_add_pattern(filter, setup.filterPattern.c_str());
    gtk_file_chooser_add_filter(chooser, filter);  // takes the filter

    Owner owner = FindOwner(setup.owner);
    // Emission hooks run before the windows' own handlers.
    const guint realize = g_signal_lookup("realize", GTK_TYPE_WIDGET);
    const guint map = g_signal_lookup("map", GTK_TYPE_WIDGET);
    const gulong placeHook = g_signal_add_emission_hook(realize, 0, PlaceOverOwner, &owner, nullptr);
    const gulong transientHook = g_signal_add_emission_hook(map, 0, MakeTransient, &owner, nullptr);

    bool chosen = false;
    std::string startAt = fileName;
    for (;;) {
        StartAt(chooser, mode, startAt);
        const gint response = gtk_native_dialog_run(GTK_NATIVE_DIALOG(native));
        Settle();
        if (response != GTK_RESPONSE_ACCEPT) break;
        gchar* picked = gtk_file_chooser_get_filename(chooser);
        if (!picked) {
            Log("File chooser: the chosen file is not a local file");
            break;
        }
        const std::string path = picked;
        g_free(picked);
        const std::string extended = WithDefaultExtension(path, setup.defaultExtension, mode);
        // GTK asked before replacing the name as typed; the name it becomes
        // needs the same question.
        if (saving && extended != path && Exists(extended) && !ConfirmReplace(extended)) {
            startAt = path;
            continue;
        }
        fileName = extended;
        chosen = true;
        break;
    }

    g_signal_remove_emission_hook(realize, placeHook);
    g_signal_remove_emission_hook(map, transientHook);
    if (owner.sizer) {
        g_signal_handlers_disconnect_by_data(owner.sizer, &owner);
        g_object_unref(owner.sizer);
    }
    g_object_unref(native);
    if (owner.window) g_object_unref(owner.window);
    Settle();
    return chosen;
}

}  // namespace

std::string WithDefaultExtension(const std::string& path, const std::string& ext, FileDialogMode mode)
{
    const std::string name = BaseName(path);
    if (name.empty() || ext.empty()) return path;
    const size_t dot = name.rfind('.');
    const bool trailingDot = dot == name.size() - 1;
    const bool hasExtension = dot != std::string::npos && dot > 0 && !trailingDot;
    if (hasExtension) return path;
    const std::string extended = (trailingDot ? path : path + ".") + ext;
    if (mode == FileDialogMode::Save) return extended;
    return !Exists(path) && Exists(extended) ? extended : path;
}

bool ChooseFile(const FileDialogSetup& setup, FileDialogMode mode, std::string& fileName)
{
    const engine::FileAnswer answer = engine::TakeFileAnswer();
    if (answer.kind == engine::FileAnswer::Kind::Cancel) {
        Log("File dialog: cancelled by the drive script");
        return false;
    }
    if (answer.kind == engine::FileAnswer::Kind::Path) {
        fileName = WithDefaultExtension(answer.path, setup.defaultExtension, mode);
        Log("File dialog: " + fileName + " chosen by the drive script");
        return true;
    }

    std::string driver;
    if (!WindowOnDisplay(setup.owner, &driver)) {
        Log("No file chooser: the game window is on no display (video driver " + driver + ")");
        return false;
    }
    engine::ModalStep hold;
    if (!StartGtk(driver)) {
        Log("No file chooser: GTK cannot open the display");
        return false;
    }
    return RunGtkChooser(setup, mode, fileName);
}
