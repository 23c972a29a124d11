// The IBus input method, asked over a D-Bus connection of our own.
//
// SDL's own IBus support waits 300 ms for the input method's answer to a key;
// on a busy machine the answer comes later, SDL takes the key for one the
// input method did not want and types its letter, while the input method has
// taken it into its composition all the same: stray Latin letters land in
// front of the Chinese ones. Here every key waits for the answer, however
// late, and nothing behind it overtakes it (see the engine's key queue).
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// What the input method said, in the order it said it.
struct IBusEvent {
    enum class Kind { Answer, Commit, Preedit };
    Kind kind = Kind::Answer;
    uint64_t key = 0;      // Answer: the number processKey gave the key
    bool handled = false;  // Answer: the input method took the key
    std::string text;      // Commit: committed text; Preedit: the composition (empty: none), UTF-8
    int cursor = 0;        // Preedit: the cursor, in characters
};

class IBusClient {
public:
    // A key the input method has not answered in this long counts as one it
    // did not take: a hung input method must not hold the keyboard for good.
    static constexpr std::chrono::seconds kAnswerLimit{10};

    // Connects to the IBus daemon of this X display, found as its own
    // clients find it (IBUS_ADDRESS, else the address file in the user's
    // config folder), and makes an input context. Null, with the reason,
    // when there is none or it does not answer.
    static std::unique_ptr<IBusClient> Connect(std::string& problem);
    ~IBusClient();
    IBusClient(const IBusClient&) = delete;
    IBusClient& operator=(const IBusClient&) = delete;

    // Hands over a key: X keysym, evdev key code (X key code - 8), X modifier
    // state. Its answer comes from poll(), under the number given back.
    uint64_t processKey(uint32_t keysym, uint32_t keycode, uint32_t state, bool release);
    void focusIn();
    void focusOut();
    // Drops the composition.
    void reset();
    // Where the text goes, in screen pixels: the candidate window opens there.
    void setCursorLocation(int x, int y, int w, int h);

    // Reads what has arrived without waiting and appends it to out, in
    // order. A key left unanswered past kAnswerLimit, or when the connection
    // is lost, is answered as not taken.
    void poll(std::vector<IBusEvent>& out);
    // False once the connection is lost.
    bool connected() const;

private:
    struct Private;
    explicit IBusClient(std::unique_ptr<Private> p);
    std::unique_ptr<Private> p_;
};
