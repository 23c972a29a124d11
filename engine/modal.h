// Steps that hold the frame loop while the player answers something outside
// the game window (the file chooser, a message box), and the answers a drive
// script gives in place of a file dialog.
#pragma once

#include <string>

namespace engine {

// True while a drive script (TAVORINE_DRIVE) runs the frame loop.
bool Driving();

// Marks a step that holds the frame loop, from construction to destruction.
// The time it took is not frame time: the next frame's delta and the frame
// pacing carry on as if the loop had not stopped. Presses, keys, text and
// wheel turns that reached the game window meanwhile were meant for nobody
// and are dropped; releases are kept, so no key stays down. Steps may nest;
// the outermost one counts.
class ModalStep {
public:
    ModalStep();
    ~ModalStep();
    ModalStep(const ModalStep&) = delete;
    ModalStep& operator=(const ModalStep&) = delete;
};

// Draws the game again as it stands, without a frame (the render function
// alone), for a game window that a dialog uncovered while a modal step holds
// the loop. Does nothing outside a modal step or before the window exists.
void RedrawHeldFrame();

// An answer to a file dialog given ahead of it: by the drive script's
// "choose" command, or by a test.
struct FileAnswer {
    enum class Kind { None, Path, Cancel };
    Kind kind = Kind::None;
    std::string path;  // Kind::Path
};

// Queues an answer; each dialog takes the oldest one left.
void QueueFileAnswer(const FileAnswer& answer);
// The oldest queued answer, removed from the queue; Kind::None when there is
// none (the real dialog is asked).
FileAnswer TakeFileAnswer();
// Forgets every queued answer (tests).
void ClearFileAnswers();

}  // namespace engine
