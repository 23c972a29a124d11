/*
 * Turns the text of a drive script into a list of commands, each tied to a frame number and a
 * line. Every line is split into words: the frame, the command name, then arguments, or the raw
 * rest of the line for commands that carry free text. Small parsers check the words, and the first
 * line that fails ends the parse with an error in place of the commands.
 */
#include "engine/drive_script.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "engine/log_text.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Splits off the next blank-separated word; false when none is left.
bool NextWord(const std::string& line, size_t& pos, std::string& word)
{
    while (pos < line.size() && IsBlank(line[pos])) ++pos;
    if (pos >= line.size()) return false;
    // On return pos stands on the blank after the word, or at the end of the line. The commands
    // that take the rest of the line count on this: they skip that one blank and keep any further
    // ones.
    size_t start = pos;
    while (pos < line.size() && !IsBlank(line[pos])) ++pos;
    word = line.substr(start, pos - start);
    return true;
}

bool ParseFrame(const std::string& word, long& frame)
{
    // Nine digits at most keep the value at 999999999 or less, which fits even a 32-bit long, so
    // strtol cannot overflow.
    if (word.empty() || word.size() > 9) return false;  // up to a billion frames
    for (char c : word)
        if (c < '0' || c > '9') return false;
    frame = std::strtol(word.c_str(), nullptr, 10);
    return true;
}

bool ParseNumber(const std::string& word, float& value)
{
    if (word.empty()) return false;
    // strtof sets errno only on trouble and never clears it, so an old value would make a good
    // number fail.
    errno = 0;
    char* end = nullptr;
    value = std::strtof(word.c_str(), &end);
    // The whole word must be used up, so "12px" fails; "inf" and "nan" parse but are refused as
    // not finite.
    return errno == 0 && end && *end == '\0' && std::isfinite(value);
}

bool ParseKeyCode(const std::string& word, int& key)
{
    // Three digits at most, so atoi cannot overflow; 0 and 256 to 999 are then refused by the
    // range. Signs fail the digit test.
    if (word.empty() || word.size() > 3) return false;
    for (char c : word)
        if (c < '0' || c > '9') return false;
    key = std::atoi(word.c_str());
    return key >= 1 && key <= 255;
}

bool IsValidUtf8(const std::string& s)
{
    for (size_t i = 0; i < s.size();) {
        // A length of 0 marks a malformed character; otherwise the step lands on the start of the
        // next one. An empty string passes.
        const size_t n = Utf8CharLength(s, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

}  // namespace

// Tells commands such as shots, dumps and waits from input such as mouse, key and text. A kind not
// listed here counts as input, so a new kind has to be added when it belongs with the former.
bool IsAfterFrameCommand(const DriveCommand& command)
{
    return command.kind == DriveCommand::Kind::Shot || command.kind == DriveCommand::Kind::Dump ||
           command.kind == DriveCommand::Kind::Close || command.kind == DriveCommand::Kind::Quit ||
           command.kind == DriveCommand::Kind::Wait || command.kind == DriveCommand::Kind::Desktop;
}

// All or nothing: the result holds either every command in file order, with frames that never go
// down, or no commands and the error of the first bad line.
DriveScript ParseDriveScript(const std::string& text)
{
    DriveScript script;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    long lastFrame = 0;

    // Captures by reference, so the message quotes the number and text of the line being read at
    // the time of the call. Clearing the commands keeps a half-read script from being played.
    auto fail = [&](const std::string& reason) {
        script.commands.clear();
        script.errorLine = number;
        script.error = "line " + std::to_string(number) + ": \"" + line + "\": " + reason;
        return script;
    };

    while (std::getline(in, line)) {
        ++number;
        // getline removes only the newline, so a file with Windows line ends leaves a carriage
        // return that would otherwise stick to the last word.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() > kDriveLineLimit) {
            // The length is taken before the line is cut to 40 characters, as the message needs
            // the real length but quotes only the start.
            const size_t length = line.size();
            line = line.substr(0, 40) + "...";
            return fail("the line is " + std::to_string(length) + " characters long, more than " +
                        std::to_string(kDriveLineLimit));
        }
        size_t pos = 0;
        while (pos < line.size() && IsBlank(line[pos])) ++pos;
        // Skipped lines still count in number, so errors point at the right line. A # further
        // along is ordinary text.
        if (pos == line.size() || line[pos] == '#') continue;

        DriveCommand command;
        command.line = number;
        std::string word;
        NextWord(line, pos, word);
        if (!ParseFrame(word, command.frame)) return fail("bad frame number \"" + word + "\"");
        // Equal frames are allowed, so several commands can share one: 10, 10, 12 passes, while 12
        // followed by 5 fails.
        if (command.frame < lastFrame)
            return fail("frame " + std::to_string(command.frame) + " comes after frame " + std::to_string(lastFrame));
        lastFrame = command.frame;

        std::string name;
        if (!NextWord(line, pos, name)) return fail("missing command");

        std::vector<std::string> args;
        if (name == "choose") {
            // A path may hold spaces: the rest of the line, as for text.
            if (pos < line.size()) ++pos;
            command.kind = DriveCommand::Kind::Choose;
            command.text = line.substr(pos);
            if (command.text.empty()) return fail("choose needs a path or \"cancel\"");
            // Only the exact word counts: with a blank after it, "cancel" is taken as a path.
            command.cancel = command.text == "cancel";
            if (command.cancel) command.text.clear();
            script.commands.push_back(command);
            continue;
        }
        if (name == "text" || name == "compose" || name == "clip") {
            // The rest of the line after one separating blank, spaces kept.
            if (pos < line.size()) ++pos;
            command.kind = name == "text"      ? DriveCommand::Kind::Text
                           : name == "compose" ? DriveCommand::Kind::Compose
                                               : DriveCommand::Kind::Clip;
            // pos is at most the line's size, so a bare "7 compose" gives an empty string here
            // rather than an exception.
            command.text = line.substr(pos);
            // An empty composition ends it; an empty clipboard is a state too.
            if (command.text.empty() && name == "text") return fail("text needs the text to type");
            if (!IsValidUtf8(command.text)) return fail(name + " is not valid UTF-8");
            script.commands.push_back(command);
            continue;
        }
        while (NextWord(line, pos, word)) args.push_back(word);

        // Gives an empty string when the count is right. The branches below look at args only
        // after that, so a missing argument is never indexed.
        auto expect = [&](size_t count, const char* usage) -> std::string {
            if (args.size() < count) return "missing arguments, expected \"" + std::string(usage) + "\"";
            if (args.size() > count) return "extra arguments, expected \"" + std::string(usage) + "\"";
            return {};
        };
        std::string problem;
        if (name == "mouse") {
            command.kind = DriveCommand::Kind::Mouse;
            problem = expect(2, "mouse X Y");
            if (problem.empty() && (!ParseNumber(args[0], command.x) || !ParseNumber(args[1], command.y)))
                problem = "mouse position must be two numbers";
        } else if (name == "down" || name == "up" || name == "quit" || name == "close" || name == "desktop") {
            // Quit is what remains when no other name matches, so a name added to the condition
            // above needs its own arm here.
            command.kind = name == "down"      ? DriveCommand::Kind::Down
                           : name == "up"      ? DriveCommand::Kind::Up
                           : name == "close"   ? DriveCommand::Kind::Close
                           : name == "desktop" ? DriveCommand::Kind::Desktop
                                               : DriveCommand::Kind::Quit;
            problem = expect(0, name.c_str());
        } else if (name == "key") {
            command.kind = DriveCommand::Kind::Key;
            problem = expect(2, "key VK down|up");
            if (problem.empty()) {
                if (!ParseKeyCode(args[0], command.key))
                    problem = "key code must be a number from 1 to 255";
                else if (args[1] == "down")
                    command.keyDown = true;
                else if (args[1] == "up")
                    command.keyDown = false;
                else
                    problem = "key state must be \"down\" or \"up\"";
            }
        } else if (name == "wait") {
            command.kind = DriveCommand::Kind::Wait;
            problem = expect(1, "wait MS");
            // The milliseconds travel in x, the field the mouse position uses; fractions such as
            // 0.5 are accepted.
            if (problem.empty() && (!ParseNumber(args[0], command.x) || command.x < 0 || command.x > 60000))
                problem = "wait must be 0 to 60000 milliseconds";
        } else if (name == "shot" || name == "dump") {
            command.kind = name == "shot" ? DriveCommand::Kind::Shot : DriveCommand::Kind::Dump;
            problem = expect(1, name == "shot" ? "shot FILE.png" : "dump FILE.json");
            if (problem.empty()) command.text = args[0];
        } else {
            problem = "unknown command \"" + name + "\"";
        }
        // The branches above only set problem, so a command joins the script only after its whole
        // line has passed.
        if (!problem.empty()) return fail(problem);
        script.commands.push_back(command);
    }
    return script;
}
