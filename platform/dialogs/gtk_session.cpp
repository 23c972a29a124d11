#include "platform/dialogs/gtk_session.h"

#include <algorithm>
#include <type_traits>

// GTK and the window system's headers last: X11's macros (None, Status...)
// must not meet the game's own names.
#include <SDL.h>
#include <SDL_syswm.h>
#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

namespace {

// Room left between a fitted chooser and the game window's edges.
constexpr int kChooserMargin = 48;
// How often the held game window is drawn again, in milliseconds.
constexpr guint kRedrawInterval = 100;

}  // namespace

struct OverGameWindow::State {
    bool placed = false;  // the game window's place is known
    int centerX = 0, centerY = 0;
    int width = 0, height = 0;
    GdkWindow* game = nullptr;     // the game window as GDK sees it (X11), or null
    GtkWindow* chooser = nullptr;  // GTK's own chooser dialog, once shown
    GtkWidget* sizer = nullptr;    // the part of it that settles its size (held)
    guint realize = 0, map = 0;    // signal ids
    gulong placeHook = 0, transientHook = 0;
    guint redraw = 0;  // timeout source
};

namespace {

using State = OverGameWindow::State;

// The top-level windows GTK shows (a dialog, a question it asks) that have
// no GTK parent of their own.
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
// when the player has not left it at another, is most of a screen) fitted
// inside, so the game is still seen around it.
void Place(GtkWindow* window, const State& over)
{
    int width = 0, height = 0;
    gtk_window_get_size(window, &width, &height);
    const int fitWidth = over.width - 2 * kChooserMargin;
    const int fitHeight = over.height - 2 * kChooserMargin;
    if (GTK_IS_FILE_CHOOSER(window) && fitWidth > 0 && fitHeight > 0 && (width > fitWidth || height > fitHeight)) {
        width = std::min(width, fitWidth);
        height = std::min(height, fitHeight);
        gtk_window_resize(window, width, height);
    }
    gtk_window_move(window, std::max(0, over.centerX - width / 2), std::max(0, over.centerY - height / 2));
}

// GTK's chooser settles its size again as it is mapped: place it once more.
void ChooserSized(GtkWidget*, gpointer data)
{
    const State* over = static_cast<const State*>(data);
    if (over->chooser && !gtk_widget_in_destruction(GTK_WIDGET(over->chooser))) Place(over->chooser, *over);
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

// Emission hooks run before a window's own handlers. This one places each
// window as it is about to be realized, before the window system has it,
// and follows GTK's chooser when it changes its size.
gboolean PlaceOverGame(GSignalInvocationHint*, guint, const GValue* values, gpointer data)
{
    State* over = static_cast<State*>(data);
    GtkWindow* window = OwnWindow(values);
    if (!window || !over->placed) return TRUE;
    Place(window, *over);
    GtkWidget* inner = nullptr;
    FindChooserWidget(GTK_WIDGET(window), &inner);
    if (inner && !over->sizer) {
        over->chooser = window;
        over->sizer = GTK_WIDGET(g_object_ref(inner));
        g_signal_connect_after(inner, "default-size-changed", G_CALLBACK(ChooserSized), over);
    }
    return TRUE;  // stay installed while the dialogs run
}

// And this one makes each transient for the game window as it is about to
// be mapped: it has its window in the window system, which the window
// manager has not seen yet.
gboolean MakeTransient(GSignalInvocationHint*, guint, const GValue* values, gpointer data)
{
    const State* over = static_cast<const State*>(data);
    GtkWindow* window = OwnWindow(values);
    GdkWindow* own = window ? gtk_widget_get_window(GTK_WIDGET(window)) : nullptr;
    if (own && over->game) gdk_window_set_transient_for(own, over->game);
    return TRUE;
}

gboolean Redraw(gpointer)
{
    Host().redrawHeldFrame();
    return G_SOURCE_CONTINUE;
}

const DialogHost* host = nullptr;

}  // namespace

const DialogHost& Host() { return *host; }

bool StartGtk(const char* driver, std::string& why)
{
    static int started = 0;  // 1 running, -1 failed
    if (started == 0) {
        // The game's number formats stay the C locale's.
        gtk_disable_setlocale();
        // The same display server as the game window, so dialogs can sit on it.
        gdk_set_allowed_backends(driver);
        started = gtk_init_check(nullptr, nullptr) ? 1 : -1;
    }
    if (started != 1) why = "GTK cannot open the display";
    return started == 1;
}

void SettleGtk()
{
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
    gdk_display_flush(gdk_display_get_default());
}

OverGameWindow::OverGameWindow(SDL_Window* game) : state_(std::make_unique<State>())
{
    State& over = *state_;
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(game, &x, &y);
    SDL_GetWindowSize(game, &w, &h);
    if (w > 0 && h > 0) {
        over.placed = true;
        over.width = w;
        over.height = h;
        over.centerX = x + w / 2;
        over.centerY = y + h / 2;
    }
#ifdef GDK_WINDOWING_X11
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    GdkDisplay* display = gdk_display_get_default();
    if (SDL_GetWindowWMInfo(game, &info) && info.subsystem == SDL_SYSWM_X11 && GDK_IS_X11_DISPLAY(display))
        over.game = gdk_x11_window_foreign_new_for_display(display, info.info.x11.window);
#endif
    over.realize = g_signal_lookup("realize", GTK_TYPE_WIDGET);
    over.map = g_signal_lookup("map", GTK_TYPE_WIDGET);
    over.placeHook = g_signal_add_emission_hook(over.realize, 0, PlaceOverGame, &over, nullptr);
    over.transientHook = g_signal_add_emission_hook(over.map, 0, MakeTransient, &over, nullptr);
    // What an earlier dialog covered is drawn again before the next opens.
    Host().redrawHeldFrame();
    over.redraw = g_timeout_add(kRedrawInterval, Redraw, nullptr);
}

OverGameWindow::~OverGameWindow()
{
    State& over = *state_;
    g_source_remove(over.redraw);
    g_signal_remove_emission_hook(over.realize, over.placeHook);
    g_signal_remove_emission_hook(over.map, over.transientHook);
    if (over.sizer) {
        g_signal_handlers_disconnect_by_data(over.sizer, &over);
        g_object_unref(over.sizer);
    }
    if (over.game) g_object_unref(over.game);
}

void ShowGtkMessage(SDL_Window* game, const char* caption, const char* text)
{
    // The first paragraph says what happened; the rest is the detail.
    const std::string all = text ? text : "";
    const size_t split = all.find("\n\n");
    const std::string headline = all.substr(0, split);
    const std::string detail = split == std::string::npos ? "" : all.substr(split + 2);

    OverGameWindow over(game);
    GtkWidget* box =
        gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_WARNING, GTK_BUTTONS_OK, "%s", headline.c_str());
    if (!detail.empty()) gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(box), "%s", detail.c_str());
    gtk_window_set_title(GTK_WINDOW(box), caption);
    gtk_dialog_run(GTK_DIALOG(box));
    gtk_widget_destroy(box);
    SettleGtk();
}

extern "C" __attribute__((visibility("default"))) const DesktopDialogs* tavorine_open_dialogs(const DialogHost* game,
                                                                                              const char* driver,
                                                                                              std::string* why)
{
    static_assert(std::is_same_v<decltype(&tavorine_open_dialogs), OpenDialogsEntry>);
    static const DesktopDialogs dialogs = {&ShowGtkMessage, &RunGtkChooser};
    host = game;
    return StartGtk(driver, *why) ? &dialogs : nullptr;
}
