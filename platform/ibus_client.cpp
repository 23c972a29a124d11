/*
 * Speaks to IBus over a D-Bus connection of its own, so that key presses can go through an input
 * method without holding up the caller. Connect does the slow, blocking part once: it finds the
 * address, registers, gets an input context and subscribes to that context's signals. After that,
 * keys are sent without waiting, and replies and signals gather as events in one queue in the
 * order they are handled. The D-Bus callbacks run while poll dispatches, so poll has to be called
 * regularly for anything to come back.
 */
#include "platform/ibus_client.h"

#include <dbus/dbus.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

const char* const kService = "org.freedesktop.IBus";
const char* const kPath = "/org/freedesktop/IBus";
const char* const kInterface = "org.freedesktop.IBus";
const char* const kContextInterface = "org.freedesktop.IBus.InputContext";

constexpr uint32_t kCapPreeditText = 1u << 0;
constexpr uint32_t kCapFocus = 1u << 3;
constexpr uint32_t kReleaseMask = 1u << 30;

using Clock = std::chrono::steady_clock;

// IBus's address for this display: IBUS_ADDRESS, else the line
// IBUS_ADDRESS=... of <config>/ibus/bus/<machine id>-<host>-<display number>.
std::string FindAddress()
{
    // An address in the environment wins, and the display is then not looked at.
    if (const char* address = std::getenv("IBUS_ADDRESS"); address && *address) return address;
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) return {};
    const std::string d = display;
    // The last colon parts host from number: ":1.0" gives host "unix" and number "1", since the
    // screen after the dot is no part of the file's name.
    const size_t colon = d.rfind(':');
    if (colon == std::string::npos) return {};
    std::string host = d.substr(0, colon);
    if (host.empty()) host = "unix";
    std::string number = d.substr(colon + 1);
    number = number.substr(0, number.find('.'));

    std::string config;
    // A relative XDG_CONFIG_HOME is passed over and HOME is tried instead.
    if (const char* c = std::getenv("XDG_CONFIG_HOME"); c && *c == '/')
        config = c;
    else if (const char* home = std::getenv("HOME"); home && *home)
        config = std::string(home) + "/.config";
    else
        return {};
    // libdbus allocates this string, so it goes back through dbus_free once the file name holds a
    // copy.
    char* machine = dbus_get_local_machine_id();
    if (!machine) return {};
    const std::string file = config + "/ibus/bus/" + machine + "-" + host + "-" + number;
    dbus_free(machine);

    std::ifstream in(file);
    std::string line;
    const std::string key = "IBUS_ADDRESS=";
    while (std::getline(in, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
        // The first line that begins with the key is taken; one shorter than the key simply
        // compares unequal.
        if (line.compare(0, key.size(), key) == 0) return line.substr(key.size());
    }
    return {};
}

// The text of an IBusText, a variant holding the struct (s name, a{sv}
// attachments, s text, v attributes).
bool ReadIBusText(DBusMessageIter* iter, std::string& text)
{
    if (dbus_message_iter_get_arg_type(iter) != DBUS_TYPE_VARIANT) return false;
    DBusMessageIter variant, fields;
    dbus_message_iter_recurse(iter, &variant);
    if (dbus_message_iter_get_arg_type(&variant) != DBUS_TYPE_STRUCT) return false;
    dbus_message_iter_recurse(&variant, &fields);
    if (dbus_message_iter_get_arg_type(&fields) != DBUS_TYPE_STRING) return false;
    const char* name = nullptr;
    dbus_message_iter_get_basic(&fields, &name);
    if (!name || std::string(name) != "IBusText") return false;
    // Two steps, from the name over the attachments to the text. A struct that ends early fails
    // here instead of being read past its end.
    if (!dbus_message_iter_next(&fields) || !dbus_message_iter_next(&fields)) return false;
    if (dbus_message_iter_get_arg_type(&fields) != DBUS_TYPE_STRING) return false;
    const char* value = nullptr;
    dbus_message_iter_get_basic(&fields, &value);
    text = value ? value : "";
    return true;
}

}  // namespace

// The filter and the pending calls hold this object's plain address, so it must not move while
// they exist. Handing the unique_ptr on to the client is fine, as the object itself stays where it
// is.
struct IBusClient::Private {
    DBusConnection* connection = nullptr;
    std::string context;  // the input context's object path
    uint64_t nextKey = 1;
    // A key sent and not yet answered; the entry owns one reference to its call. Entries are added
    // in sending order, which poll's time limit relies on.
    struct Waiting {
        uint64_t key;
        DBusPendingCall* call;
        Clock::time_point sent;
    };
    std::vector<Waiting> waiting;  // oldest first
    std::vector<IBusEvent> events;
    std::string preedit;  // the last composition, kept while hidden
    int preeditCursor = 0;

    ~Private()
    {
        // Cancelled first, so that no reply can call Answered with a pointer to an object that is
        // gone.
        for (Waiting& w : waiting) {
            dbus_pending_call_cancel(w.call);
            dbus_pending_call_unref(w.call);
        }
        if (connection) {
            dbus_connection_remove_filter(connection, Filter, this);
            // A private connection has to be closed before its last reference is dropped; libdbus
            // does not do it by itself.
            dbus_connection_close(connection);
            dbus_connection_unref(connection);
        }
    }

    DBusMessage* contextCall(const char* method)
    {
        return dbus_message_new_method_call(kService, context.c_str(), kContextInterface, method);
    }
    // A call whose answer nobody waits for.
    void send(DBusMessage* m)
    {
        // Takes null, which contextCall returns when memory runs out; the request is then dropped
        // without a word.
        if (!m) return;
        dbus_message_set_no_reply(m, TRUE);
        dbus_connection_send(connection, m, nullptr);
        dbus_message_unref(m);
        dbus_connection_flush(connection);
    }

    // Reached at most once for a key number: from its reply, a failed send, the time limit or a
    // lost connection.
    void answer(uint64_t key, bool handled)
    {
        IBusEvent e;
        e.kind = IBusEvent::Kind::Answer;
        e.key = key;
        e.handled = handled;
        events.push_back(e);
    }

    // An empty text at cursor 0 is how a hidden composition is reported.
    void preeditChanged(const std::string& text, int cursor)
    {
        IBusEvent e;
        e.kind = IBusEvent::Kind::Preedit;
        e.text = text;
        e.cursor = cursor;
        events.push_back(e);
    }

    // Runs when a reply to ProcessKeyEvent is dispatched. The call's address finds the key, since
    // replies need not come in sending order. An error reply, or one without a boolean, counts as
    // not handled.
    static void Answered(DBusPendingCall* call, void* data)
    {
        auto* self = static_cast<Private*>(data);
        for (size_t i = 0; i < self->waiting.size(); ++i) {
            if (self->waiting[i].call != call) continue;
            const uint64_t key = self->waiting[i].key;
            dbus_bool_t handled = FALSE;
            if (DBusMessage* reply = dbus_pending_call_steal_reply(call)) {
                if (dbus_message_get_type(reply) == DBUS_MESSAGE_TYPE_METHOD_RETURN &&
                    !dbus_message_get_args(reply, nullptr, DBUS_TYPE_BOOLEAN, &handled, DBUS_TYPE_INVALID))
                    handled = FALSE;
                dbus_message_unref(reply);
            }
            dbus_pending_call_unref(call);
            // The key number was copied above, because the entry is gone after this.
            self->waiting.erase(self->waiting.begin() + long(i));
            self->answer(key, handled);
            return;
        }
    }

    static DBusHandlerResult Filter(DBusConnection*, DBusMessage* m, void* data)
    {
        auto* self = static_cast<Private*>(data);
        if (dbus_message_get_type(m) != DBUS_MESSAGE_TYPE_SIGNAL) return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
        const char* path = dbus_message_get_path(m);
        // Signals for another object are left to other handlers. Connect sets the context before
        // it adds this filter, so the comparison has a real path to work with.
        if (!path || self->context != path) return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
        DBusMessageIter args;
        const bool any = dbus_message_iter_init(m, &args);
        if (dbus_message_is_signal(m, kContextInterface, "CommitText")) {
            IBusEvent e;
            e.kind = IBusEvent::Kind::Commit;
            // A commit with no readable text, or an empty one, makes no event.
            if (any && ReadIBusText(&args, e.text) && !e.text.empty()) self->events.push_back(e);
            return DBUS_HANDLER_RESULT_HANDLED;
        }
        if (dbus_message_is_signal(m, kContextInterface, "UpdatePreeditText")) {
            std::string text;
            if (!any || !ReadIBusText(&args, text)) return DBUS_HANDLER_RESULT_HANDLED;
            // These stand when the signal lacks the later arguments: the text is then shown with
            // the cursor at 0.
            dbus_uint32_t cursor = 0;
            dbus_bool_t visible = TRUE;
            if (dbus_message_iter_next(&args) && dbus_message_iter_get_arg_type(&args) == DBUS_TYPE_UINT32) {
                dbus_message_iter_get_basic(&args, &cursor);
                if (dbus_message_iter_next(&args) && dbus_message_iter_get_arg_type(&args) == DBUS_TYPE_BOOLEAN)
                    dbus_message_iter_get_basic(&args, &visible);
            }
            // Kept even when not visible, so that it can be shown later. "ka" with cursor 2, sent
            // as invisible, queues an empty text at 0; a following ShowPreeditText queues "ka" at
            // 2.
            self->preedit = text;
            self->preeditCursor = int(cursor);
            self->preeditChanged(visible ? text : std::string(), visible ? int(cursor) : 0);
            return DBUS_HANDLER_RESULT_HANDLED;
        }
        if (dbus_message_is_signal(m, kContextInterface, "ShowPreeditText")) {
            self->preeditChanged(self->preedit, self->preeditCursor);
            return DBUS_HANDLER_RESULT_HANDLED;
        }
        if (dbus_message_is_signal(m, kContextInterface, "HidePreeditText")) {
            // The kept composition is left alone, so a later ShowPreeditText brings it back.
            self->preeditChanged(std::string(), 0);
            return DBUS_HANDLER_RESULT_HANDLED;
        }
        return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
    }
};

IBusClient::IBusClient(std::unique_ptr<Private> p) : p_(std::move(p)) {}

IBusClient::~IBusClient() = default;

std::unique_ptr<IBusClient> IBusClient::Connect(std::string& problem)
{
    const std::string address = FindAddress();
    if (address.empty()) {
        problem = "no IBus address for this display";
        return nullptr;
    }
    auto p = std::make_unique<Private>();
    DBusError error;
    dbus_error_init(&error);
    // The message is built before the error is freed, since its text belongs to the error. A
    // failure without a D-Bus error gives the bare sentence.
    auto failed = [&](const std::string& what) {
        problem = what + (dbus_error_is_set(&error) ? std::string(": ") + error.message : std::string());
        dbus_error_free(&error);
        return nullptr;
    };
    p->connection = dbus_connection_open_private(address.c_str(), &error);
    if (!p->connection) return failed("can't connect to IBus at " + address);
    // With this on, libdbus would end the whole process when the connection drops. With it off,
    // the loss shows in connected() and poll hands back the open keys.
    dbus_connection_set_exit_on_disconnect(p->connection, FALSE);
    // Registering comes before any other call, because a bus expects its greeting as the first
    // message.
    if (!dbus_bus_register(p->connection, &error)) return failed("IBus does not register us");

    DBusMessage* create = dbus_message_new_method_call(kService, kPath, kInterface, "CreateInputContext");
    const char* name = "Tavorine";
    dbus_message_append_args(create, DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID);
    // At start-up, with time to spare for a busy machine.
    DBusMessage* reply = dbus_connection_send_with_reply_and_block(p->connection, create, 10000, &error);
    dbus_message_unref(create);
    if (!reply) return failed("IBus makes no input context");
    const char* path = nullptr;
    const bool gotPath = dbus_message_get_args(reply, &error, DBUS_TYPE_OBJECT_PATH, &path, DBUS_TYPE_INVALID);
    // The path points into the reply, so it is copied before the reply is released.
    if (gotPath) p->context = path;
    dbus_message_unref(reply);
    if (!gotPath) return failed("IBus gives no input context");

    const std::string rule =
        std::string("type='signal',interface='") + kContextInterface + "',path='" + p->context + "'";
    // Passing an error makes this wait for the bus's answer, so a refused rule is noticed here.
    dbus_bus_add_match(p->connection, rule.c_str(), &error);
    if (dbus_error_is_set(&error)) return failed("IBus does not send its signals");
    if (!dbus_connection_add_filter(p->connection, Private::Filter, p.get(), nullptr)) return failed("out of memory");

    // The composition is ours to show; the candidates are the input
    // method's own window.
    DBusMessage* caps = p->contextCall("SetCapabilities");
    // Bits 0 and 3, so 1 + 8 = 9 is sent.
    dbus_uint32_t capabilities = kCapPreeditText | kCapFocus;
    dbus_message_append_args(caps, DBUS_TYPE_UINT32, &capabilities, DBUS_TYPE_INVALID);
    p->send(caps);
    return std::unique_ptr<IBusClient>(new IBusClient(std::move(p)));
}

// Returns at once with a number; the Answer event from a later poll carries the same one. Numbers
// start at 1 and are not reused.
uint64_t IBusClient::processKey(uint32_t keysym, uint32_t keycode, uint32_t state, bool release)
{
    const uint64_t key = p_->nextKey++;
    DBusMessage* m = p_->contextCall("ProcessKeyEvent");
    dbus_uint32_t args[3] = {keysym, keycode, state | (release ? kReleaseMask : 0)};
    DBusPendingCall* call = nullptr;
    // The send can succeed and still leave call null when the connection is already closed, hence
    // the last test. Any failure queues a "not handled" answer, so the caller still gets one. The
    // call has no time limit of its own, as poll keeps it.
    if (!m ||
        !dbus_message_append_args(m, DBUS_TYPE_UINT32, &args[0], DBUS_TYPE_UINT32, &args[1], DBUS_TYPE_UINT32, &args[2],
                                  DBUS_TYPE_INVALID) ||
        !dbus_connection_send_with_reply(p_->connection, m, &call, DBUS_TIMEOUT_INFINITE) || !call) {
        if (m) dbus_message_unref(m);
        p_->answer(key, false);
        return key;
    }
    dbus_message_unref(m);
    // Listed before the callback is set, because Answered does nothing for a call it cannot find
    // here.
    p_->waiting.push_back({key, call, Clock::now()});
    // An answer that is already in is handed over at the next dispatch.
    dbus_pending_call_set_notify(call, Private::Answered, p_.get(), nullptr);
    dbus_connection_flush(p_->connection);
    return key;
}

void IBusClient::focusIn() { p_->send(p_->contextCall("FocusIn")); }

void IBusClient::focusOut() { p_->send(p_->contextCall("FocusOut")); }

void IBusClient::reset() { p_->send(p_->contextCall("Reset")); }

void IBusClient::setCursorLocation(int x, int y, int w, int h)
{
    DBusMessage* m = p_->contextCall("SetCursorLocation");
    // send takes null, but appending arguments needs a real message.
    if (!m) return;
    dbus_int32_t args[4] = {x, y, w, h};
    dbus_message_append_args(m, DBUS_TYPE_INT32, &args[0], DBUS_TYPE_INT32, &args[1], DBUS_TYPE_INT32, &args[2],
                             DBUS_TYPE_INT32, &args[3], DBUS_TYPE_INVALID);
    p_->send(m);
}

bool IBusClient::connected() const { return dbus_connection_get_is_connected(p_->connection); }

void IBusClient::poll(std::vector<IBusEvent>& out)
{
    // Everything that has arrived, a bounded number of reads at a time.
    for (int i = 0; i < 64; ++i) {
        // A timeout of 0 reads what is there without waiting.
        if (!dbus_connection_read_write(p_->connection, 0)) break;
        if (dbus_connection_get_dispatch_status(p_->connection) != DBUS_DISPATCH_DATA_REMAINS) break;
        // Each call handles one message, and the callbacks run inside it, so the loop needs no
        // body.
        while (dbus_connection_dispatch(p_->connection) == DBUS_DISPATCH_DATA_REMAINS) {
        }
    }
    const bool lost = !connected();
    const Clock::time_point now = Clock::now();
    // Checked after dispatching, so a reply that has just been handled beats the limit. The oldest
    // is in front, so the loop can stop at the first key still in time; on a lost connection it
    // empties the list.
    while (!p_->waiting.empty() && (lost || now - p_->waiting.front().sent > kAnswerLimit)) {
        const Private::Waiting w = p_->waiting.front();
        p_->waiting.erase(p_->waiting.begin());
        // Cancelled so that a late reply cannot answer the key a second time.
        dbus_pending_call_cancel(w.call);
        dbus_pending_call_unref(w.call);
        p_->answer(w.key, false);
    }
    // Added behind whatever out already holds; the queue is then emptied, so an event is handed
    // over once.
    for (IBusEvent& e : p_->events) out.push_back(std::move(e));
    p_->events.clear();
}
