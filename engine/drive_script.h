// Drive scripts: scripted input and captures for headless runs, tests and
// debugging (TAVORINE_DRIVE=file).
//
// One command a line, `<frame> <command> [args]`; the first frame function
// call is frame 0, and frames must not decrease from one line to the next.
// Blank lines and lines starting with # are ignored.
//
//   mouse X Y        move the mouse to window pixel (X, Y)
//   down | up        left mouse button
//   key VK down|up   a key by its virtual-key code (1..255)
//   text UTF-8...    typed text, the rest of the line, spaces included, as
//                    the input method commits it
//   compose UTF-8... the text the input method is composing, not committed
//                    yet (nothing after the command: the composition ends)
//   clip UTF-8...    puts the text on the clipboard (nothing: empties it)
//   choose PATH      answers the next file dialog with PATH, the rest of the
//                    line (a save gets ".tvr" when PATH has no extension)
//   choose cancel    cancels the next file dialog instead
//   shot FILE        the frame as presented, written as PNG
//   dump FILE        the game's state as JSON
//   wait MS          MS milliseconds of real time after this frame, sound
//                    playing on (frames that draw nothing new cost next to
//                    nothing, so a run's length in frames says little about
//                    how long its sound played)
//   close            the window's close button, after this frame
//   desktop          after this frame the script ends and the desktop's own
//                    mouse and keyboard (and input method) drive the game,
//                    in real time: the way to a screen for a test that then
//                    types as a player does
//   quit             end the loop after this frame
//
// Input commands and answers take effect before that frame's frame function;
// shots, dumps, waits, close and quit after its render function, in script
// order. Answers queue up: each file dialog takes the oldest one left.
//
// Lines longer than kDriveLineLimit are refused, and so is a script file
// that is not a regular file or is larger than kDriveScriptLimit.
#pragma once

#include <string>
#include <vector>

constexpr size_t kDriveLineLimit = 4096;
constexpr size_t kDriveScriptLimit = 64u << 20;

struct DriveCommand {
    enum class Kind { Mouse, Down, Up, Key, Text, Compose, Clip, Choose, Shot, Dump, Wait, Close, Quit, Desktop };

    int line = 0;  // 1-based line in the script
    long frame = 0;
    Kind kind = Kind::Quit;
    float x = 0, y = 0;  // Mouse; Wait: x milliseconds
    int key = 0;         // Key: virtual-key code
    bool keyDown = false;
    bool cancel = false;  // Choose: "choose cancel"
    std::string text;     // Text, Compose, Clip: the text; Choose: the path; Shot, Dump: the file
};

struct DriveScript {
    std::vector<DriveCommand> commands;  // in script order
    std::string error;                   // empty when the script is good
    int errorLine = 0;
};

// Parses a whole script. On the first malformed line, stops with `error`
// naming the line number, its text and what is wrong.
DriveScript ParseDriveScript(const std::string& text);

// True when the command acts after the render function (shot, dump, wait,
// close, quit).
bool IsAfterFrameCommand(const DriveCommand& command);
