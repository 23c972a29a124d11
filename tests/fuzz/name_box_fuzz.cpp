// The name box under random streams of input: keys pressed and released in
// any order and held across others, typed text, compositions, clipboard
// contents, mouse moves, presses, drags and frames. After every event the
// caret and the selection lie within the text and the text within its limit.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>

#include "engine/hge.h"
#include "text/text_input_box.h"

namespace {

HGE* Engine()
{
    static HGE* hge = [] {
        HGE* h = hgeCreate(HGE_VERSION);
        h->System_SetState(HGE_SCREENWIDTH, 240);
        h->System_SetState(HGE_SCREENHEIGHT, 80);
        h->System_SetState(HGE_CODEPAGE, "GBK");
        if (!h->System_Initiate()) {
            std::fprintf(stderr, "no engine: %s\n", h->System_GetErrorMessage());
            std::abort();
        }
        // Shut down at exit, so that the leak check sees only the runs.
        std::atexit([] {
            HGE* e = hgeCreate(HGE_VERSION);
            e->System_Shutdown();
            e->Release();
            e->Release();
        });
        return h;
    }();
    return hge;
}

// The keys the box and its window procedure look at, and a few they do not.
const int kKeys[] = {HGEK_BACKSPACE,
                     HGEK_TAB,
                     HGEK_ENTER,
                     16,
                     HGEK_CTRL,
                     18,
                     HGEK_ESCAPE,
                     HGEK_SPACE,
                     HGEK_END,
                     HGEK_HOME,
                     HGEK_LEFT,
                     38,
                     HGEK_RIGHT,
                     40,
                     HGEK_DELETE,
                     'A',
                     'C',
                     'V',
                     'X',
                     'Z',
                     'B',
                     'Q'};
const char* const kTexts[] = {"a", "Z", "王", "王小明", "é", "😀", " ", "ab c", "\t", "中文字符很多很多的", "x\xCC\x81"};
const char* const kCompositions[] = {"", "w", "wang", "wang xiao", "王x", "ming"};

constexpr float kX = 20, kY = 30;

class Run {
public:
    Run() : hge_(Engine())
    {
        // The engine lives on from input to input: its own window procedure
        // goes back in, so that the new box stands in front of it and not in
        // front of the last box's procedure, that is, of itself.
        static const WNDPROC engineProc = [this] {
            WNDPROC p = hge_->System_SetWindowProc(nullptr);
            hge_->System_SetWindowProc(p);
            return p;
        }();
        hge_->System_SetWindowProc(engineProc);
        texttest::ResetTextBoxes();
        box_ = std::make_unique<TextInputBox>(16);
        frame();
    }
    ~Run()
    {
        for (int vk : held_) feed("key " + std::to_string(vk) + " up");
        feed("up");
        feed("compose");
        frame();
        box_.reset();
        texttest::ResetTextBoxes();
        hgetest::NewInputFrame();
    }

    void step(const uint8_t*& p, const uint8_t* end)
    {
        auto next = [&]() -> uint8_t { return p < end ? *p++ : 0; };
        const uint8_t op = next();
        switch (op % 11) {
        case 0:
        case 1: {
            const int vk = kKeys[next() % (sizeof kKeys / sizeof kKeys[0])];
            const bool down = op % 11 == 0;
            feed("key " + std::to_string(vk) + (down ? " down" : " up"));
            if (down)
                held_.insert(vk);
            else
                held_.erase(vk);
            break;
        }
        case 2: feed(std::string("text ") + kTexts[next() % (sizeof kTexts / sizeof kTexts[0])]); break;
        case 3: {
            const char* text = kCompositions[next() % (sizeof kCompositions / sizeof kCompositions[0])];
            feed(*text ? std::string("compose ") + text : std::string("compose"));
            break;
        }
        case 4: {
            // Across the box and a little around it.
            const int x = next() % 220, y = next() % 70;
            feed("mouse " + std::to_string(x) + " " + std::to_string(y));
            break;
        }
        case 5: feed("down"); break;
        case 6: feed("up"); break;
        case 7:
        case 8: frame(); break;
        case 9: feed(std::string("clip ") + kTexts[next() % (sizeof kTexts / sizeof kTexts[0])]); break;
        case 10:
            if (next() % 4 == 0)
                box_->fillDefaultText();
            else
                box_->focus();
            break;
        }
        check();
    }

private:
    void feed(const std::string& line)
    {
        if (!hgetest::FeedInput(line)) {
            std::fprintf(stderr, "refused: %s\n", line.c_str());
            std::abort();
        }
        check();
    }
    void frame()
    {
        box_->update(1.0f / 60);
        hge_->Gfx_BeginScene(0);
        box_->render(kX, kY);
        hge_->Gfx_EndScene();
        hgetest::NewInputFrame();
        check();
    }
    void check() const
    {
        const int n = box_->length();
        const int caret = box_->caret(), anchor = box_->selectionAnchor(), end = box_->selectionEnd();
        const bool bad = n > TextInputBox::kMaxLength || caret < 0 || caret > n || anchor < 0 || anchor > n ||
                         end < 0 || end > n || (anchor != end && caret != end);
        if (bad) {
            std::fprintf(stderr, "length %d caret %d anchor %d end %d\n", n, caret, anchor, end);
            std::abort();
        }
    }

    HGE* hge_;
    std::unique_ptr<TextInputBox> box_;
    std::set<int> held_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Run run;
    const uint8_t* p = data;
    const uint8_t* end = data + size;
    while (p < end) run.step(p, end);
    return 0;
}
