#include "text/text_input_box.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/clipboard.h"
#include "platform/codepage.h"

TextInputBox* TextInputBox::focusedBox = nullptr;

namespace {

// The procedure the box's procedure stands in front of, and the engine it
// belongs to (the engine lives for the whole run).
bool g_procInstalled = false;
WNDPROC g_replacedProc = nullptr;
HGE* g_procEngine = nullptr;

// The first byte of a double-byte character typed as two WM_CHAR messages.
unsigned char g_pending[2] = {};
int g_pendingCount = 0;

constexpr float kBlinkShow = 0.5f;  // shown from here to the end of each second
constexpr DWORD kTextColor = 0xFF000000;
constexpr DWORD kCaretColor = 0xFF000000;
constexpr DWORD kSelectionColor = 0x99BCCEF7;
constexpr DWORD kBorderColor = 0xFFFFFFFF;
constexpr DWORD kUnderlineColor = 0xFF000000;

// Control characters (Ctrl+letters without a meaning here, a pasted line
// break) would sit invisibly in a name.
bool IsControl(char16_t c) { return c < 0x20 || c == 0x7F; }

int EffectiveSize(int fontSize) { return fontSize == 0 ? 12 : fontSize; }

// The code units of the first `characters` characters of text.
size_t UnitsOfCharacters(const std::u16string& text, int characters)
{
    size_t i = 0;
    for (int n = 0; n < characters && i < text.size(); ++n) {
        bool pair = text[i] >= 0xD800 && text[i] < 0xDC00 && i + 1 < text.size();
        i += pair ? 2 : 1;
    }
    return i;
}

}  // namespace

TextInputBox::TextInputBox(int fontSize)
    : height_(float(EffectiveSize(fontSize))),
      engine_(hgeCreate(HGE_VERSION)),
      caretSprite_(0, 0, 0, EffectiveSize(fontSize) * 1.2f / 12, float(EffectiveSize(fontSize))),
      selectionSprite_(0, 0, 0, 1, 1),
      font_(EffectiveSize(fontSize)),
      frameH_(float(EffectiveSize(fontSize)))
{
    if (!engine_) throw int(kNoEngine);
    HWND window = engine_->System_GetState(HGE_HWND);
    if (!window) {
        engine_->Release();
        throw int(kNoWindow);
    }
    if (!g_procInstalled) {
        g_replacedProc = engine_->System_SetWindowProc(textBoxWindowProc);
        g_procEngine = engine_;
        g_procInstalled = true;
    }
    caretSprite_.setColor(kCaretColor);
    selectionSprite_.setColor(kSelectionColor);
    font_.setColor(kTextColor);
}

TextInputBox::~TextInputBox()
{
    if (focusedBox == this) setFocus(nullptr);
    engine_->Release();
}

int TextInputBox::length() const
{
    int n = 0;
    while (n < kBufferSize && text_[n]) ++n;
    return n;
}

const char* TextInputBox::codepage()
{
    const char* cp = engine_->System_GetState(HGE_CODEPAGE);
    return cp && *cp ? cp : "GBK";
}

// ---------------------------------------------------------------- focus

void TextInputBox::setFocus(TextInputBox* box)
{
    if (focusedBox == box) return;
    TextInputBox* previous = focusedBox;
    focusedBox = box;
    if (box) {
        box->inputRect_ = Rect();
        box->syncTextInput();
    } else if (previous) {
        previous->engine_->Input_SetTextInput(false);
    }
}

void TextInputBox::focus()
{
    setFocus(this);
    blinkTimer_ = kBlinkShow;
}

// Tells the desktop where typed text goes, so that the input method's
// candidate window opens by the box.
void TextInputBox::syncTextInput()
{
    if (focusedBox != this) return;
    if (engine_->Input_IsTextInput() && inputRect_.x1 == box_.x1 && inputRect_.y1 == box_.y1 &&
        inputRect_.x2 == box_.x2 && inputRect_.y2 == box_.y2)
        return;
    inputRect_ = box_;
    engine_->Input_SetTextInput(true, int(box_.x1), int(box_.y1), int(box_.x2 - box_.x1), int(box_.y2 - box_.y1));
}

// ---------------------------------------------------------------- messages

LRESULT TextInputBox::textBoxWindowProc(HWND window, unsigned message, WPARAM wParam, LPARAM lParam)
{
    // While the input method composes, the keys are its own: Backspace
    // takes back a letter of the composition, not of the name.
    const char* composing = g_procEngine ? g_procEngine->Input_GetComposition() : nullptr;
    const bool imeBusy = composing && *composing && (message == WM_CHAR || message == WM_KEYDOWN);
    switch (imeBusy ? 0u : message) {
    case WM_CHAR:
        // Enter and space never reach the text.
        if (wParam == 13 || wParam == 32) return 1;
        if (focusedBox) {
            focusedBox->onChar(unsigned(wParam));
            return 1;
        }
        break;
    case WM_KEYDOWN:
    case WM_KEYUP:
        // The engine has already translated the key: its character message,
        // if it has one, follows this one. The keys without a character are
        // handled here.
        if (focusedBox && message == WM_KEYDOWN &&
            (wParam == HGEK_END || wParam == HGEK_HOME || wParam == HGEK_LEFT || wParam == HGEK_RIGHT ||
             wParam == HGEK_DELETE))
            focusedBox->onChar(unsigned(wParam));
        break;
    case WM_IME_CHAR:
        if (focusedBox) {
            focusedBox->onImeChar(unsigned(wParam));
            return 1;
        }
        break;
    default: break;
    }
    return g_procEngine ? g_procEngine->CallWindowProc(g_replacedProc, window, message, wParam, lParam) : 0;
}

void TextInputBox::onChar(unsigned code)
{
    const KeyAction action = handleKey();
    if (action == KeyAction::None) {
        bool complete = true;
        if (code & 0x80) {
            // One byte of a double-byte character: wait for the second.
            if (g_pendingCount >= 2) g_pendingCount = 0;
            g_pending[g_pendingCount++] = static_cast<unsigned char>(code);
            complete = g_pendingCount == 2;
        } else {
            g_pending[0] = static_cast<unsigned char>(code);
            g_pendingCount = 1;
        }
        if (complete) {
            std::string bytes(reinterpret_cast<const char*>(g_pending), size_t(g_pendingCount));
            g_pendingCount = 0;
            std::u16string units = CodePageToUtf16(bytes, codepage());
            // Bytes that form no character of the code page insert nothing.
            if (!units.empty() && units[0] != 0xFFFD) insertChar(units[0]);
        }
    }
    blinkTimer_ = kBlinkShow;
    // While Ctrl and A are held, the selection they made stays through the
    // keys that leave caret and text alone. Any other key moved the caret or
    // changed the text, and leaves just the caret: a selection kept then
    // would no longer end at the caret, nor even lie within the text.
    const bool selectAllHeld = engine_->Input_GetKeyState(HGEK_CTRL) && engine_->Input_GetKeyState('A');
    const bool untouched = action == KeyAction::SelectAll || action == KeyAction::Copy || action == KeyAction::Nothing;
    if (!(selectAllHeld && untouched)) collapseSelection();
}

void TextInputBox::onImeChar(unsigned code)
{
    // 0x80..0xFF would be a lone lead byte: no character.
    if (code < 0x80 || code > 0xFF) {
        std::string bytes;
        if (code < 0x80) {
            bytes += char(code);
        } else {
            bytes += char((code >> 8) & 0xFF);
            bytes += char(code & 0xFF);
        }
        std::u16string units = CodePageToUtf16(bytes, codepage());
        if (!units.empty() && units[0] != 0xFFFD) insertChar(units[0]);
    }
    blinkTimer_ = kBlinkShow;
    collapseSelection();
}

// The editing keys, by the keys held now; None when none of them is held
// and the code is a character to insert.
TextInputBox::KeyAction TextInputBox::handleKey()
{
    auto held = [this](int key) { return engine_->Input_GetKeyState(key); };
    const bool ctrl = held(HGEK_CTRL);

    if (held(HGEK_TAB)) {
        for (int i = 0; i < 4; ++i) {
            if (hasSelection()) deleteSelection();
            int n = length();
            if (n < kMaxLength && caret_ >= 0 && caret_ <= n) {
                std::memmove(text_ + caret_ + 1, text_ + caret_, size_t(n - caret_) * sizeof(char16_t));
                text_[caret_++] = u' ';
            }
        }
    } else if (held(HGEK_BACKSPACE)) {
        if (hasSelection()) {
            deleteSelection();
        } else if (caret_ > 0) {
            removeAt(--caret_);
        }
    } else if (held(HGEK_DELETE)) {
        if (caret_ < length()) removeAt(caret_);
    } else if (held(HGEK_HOME)) {
        caret_ = 0;
    } else if (held(HGEK_END)) {
        caret_ = length();
    } else if (held(HGEK_LEFT)) {
        if (caret_ > 0) --caret_;
    } else if (held(HGEK_RIGHT)) {
        if (caret_ < length()) ++caret_;
    } else if (held(HGEK_ESCAPE) || (ctrl && held('Z'))) {
        // Nothing to cancel or undo.
        return KeyAction::Nothing;
    } else if (ctrl && held('C')) {
        copySelection();
        return KeyAction::Copy;
    } else if (ctrl && held('V')) {
        paste();
    } else if (ctrl && held('X')) {
        if (hasSelection()) {
            copySelection();
            deleteSelection();
            cutPending_ = true;
        }
    } else if (ctrl && held('A')) {
        selectAll();
        return KeyAction::SelectAll;
    } else {
        return KeyAction::None;
    }
    return KeyAction::Edited;
}

void TextInputBox::insertChar(char16_t c)
{
    if (IsControl(c)) return;
    if (hasSelection()) deleteSelection();
    int n = length();
    // A caret outside the text would write outside it.
    if (n >= kMaxLength || caret_ < 0 || caret_ > n) return;
    std::memmove(text_ + caret_ + 1, text_ + caret_, size_t(n - caret_) * sizeof(char16_t));
    text_[caret_++] = c;
    anchor_ = selEnd_ = caret_;
}

void TextInputBox::removeAt(int index)
{
    int n = length();
    if (index < 0 || index >= n) return;
    std::memmove(text_ + index, text_ + index + 1, size_t(n - index) * sizeof(char16_t));
}

// The selection goes as Backspace (anchor left of the end) or Delete
// (anchor right of it) would take it, one code unit at a time.
void TextInputBox::deleteSelection()
{
    if (anchor_ < selEnd_) {
        for (int i = selEnd_ - anchor_; i > 0 && caret_ > 0; --i) removeAt(--caret_);
    } else if (anchor_ > selEnd_) {
        for (int i = anchor_ - selEnd_; i > 0 && caret_ < length(); --i) removeAt(caret_);
    }
    anchor_ = selEnd_ = caret_;
}

void TextInputBox::collapseSelection()
{
    anchor_ = selEnd_ = caret_;
    selLeft_ = selTop_ = selRight_ = selBottom_ = 0;
    dragging_ = false;
}

void TextInputBox::copySelection()
{
    int from = std::min(anchor_, selEnd_), to = std::max(anchor_, selEnd_);
    if (to <= from) return;
    SetClipboardUnicode(std::u16string(text_ + from, size_t(to - from)));
}

void TextInputBox::paste()
{
    // An empty clipboard pastes nothing, but still replaces the selection
    // with it. (SDL cannot tell an empty clipboard from one it cannot read.)
    std::u16string clip;
    GetClipboardUnicode(clip);
    // However long the clipboard's text, only what the buffer holds is read.
    if (clip.size() > size_t(kBufferSize - 1)) clip.resize(kBufferSize - 1);
    if (hasSelection()) deleteSelection();
    for (char16_t c : clip) insertChar(c);
    // Cut text is pasted once.
    if (cutPending_) {
        cutPending_ = false;
        EmptyClipboard();
    }
}

void TextInputBox::selectAll()
{
    anchor_ = 0;
    caret_ = selEnd_ = length();
    selLeft_ = frameX_ - 1;
    selRight_ = frameX_ + float(font_.measureText(text_).width) - 1;
    selTop_ = frameY_;
    selBottom_ = frameY_ + frameH_;
}

const char* TextInputBox::getText()
{
    std::string bytes = Utf16ToCodePage(std::u16string(text_, size_t(length())), codepage());
    size_t n = std::min(bytes.size(), sizeof ansi_ - 1);
    std::memcpy(ansi_, bytes.data(), n);
    ansi_[n] = '\0';
    return ansi_;
}

void TextInputBox::fillDefaultText()
{
    for (const char16_t* c = u"Zelk小游戏"; *c; ++c) insertChar(*c);
}

// ---------------------------------------------------------------- frame

float TextInputBox::widthOf(const char16_t* text, int count)
{
    if (count <= 0) return 0;
    std::u16string part(text, size_t(count));
    return float(font_.measureText(part.c_str()).width);
}

void TextInputBox::update(float dt)
{
    // While Enter or Space is held the box stands still.
    if (engine_->Input_GetKeyState(HGEK_ENTER) || engine_->Input_GetKeyState(HGEK_SPACE)) return;

    float mx = 0, my = 0;
    engine_->Input_GetMousePos(&mx, &my);
    if (engine_->Input_GetKeyState(HGEK_LBUTTON) && box_.contains(mx, my)) setFocus(this);

    blinkTimer_ += dt;
    caretVisible_ = blinkTimer_ >= kBlinkShow;
    if (blinkTimer_ >= 1.0f) blinkTimer_ = 0;

    if (engine_->Input_KeyDown(HGEK_LBUTTON)) {
        if (mx > frameX_ && mx < frameX_ + frameW_ && my > frameY_ && my < frameY_ + frameH_)
            placeCaret(mx);
        else
            setFocus(nullptr);
    }

    if (dragging_) {
        if (engine_->Input_KeyUp(HGEK_LBUTTON))
            dragging_ = false;
        else
            extendSelection(mx);
    }
}

void TextInputBox::placeCaret(float mx)
{
    const int n = length();
    if (frameX_ + widthOf(text_, n) <= mx) {
        caret_ = n;
    } else {
        const float p = widthOfPrefix(caret_);
        caret_ = 0;
        if (p > width_) {
            // Scrolled: count from the first code unit shown.
            float sum = 0;
            while (sum < p - width_ && caret_ < n) sum += font_.charWidth(text_[caret_++]);
        }
        // Behind each code unit whose middle the mouse is past, measured as
        // the drag selection measures, so that a click selects nothing.
        const float left = frameX_ - 1;
        float sum = 0;
        while (caret_ < n) {
            const float w = font_.charWidth(text_[caret_]);
            if (!(mx > left + sum + w / 2)) break;
            sum += w;
            ++caret_;
        }
    }
    blinkTimer_ = kBlinkShow;
    selLeft_ = selTop_ = selRight_ = selBottom_ = 0;
    dragging_ = true;
    anchor_ = selEnd_ = caret_;
}

// The selection's end follows the mouse by one code unit a frame at most.
void TextInputBox::extendSelection(float mx)
{
    const int n = length();
    anchor_ = std::clamp(anchor_, 0, n);
    selLeft_ = frameX_ + std::min(widthOfPrefix(anchor_), width_) - 1;
    if (selRight_ == 0) selRight_ = selLeft_;
    selEnd_ = std::clamp(selEnd_, 0, n);

    // The caret moves with the end, always to the end.
    if (mx > selRight_) {
        float w = font_.charWidth(text_[selEnd_]);
        if (mx > selRight_ + w / 2 && selEnd_ < n) ++selEnd_;
    } else if (mx < selRight_) {
        float w = font_.charWidth(selEnd_ > 0 ? text_[selEnd_ - 1] : text_[0]);
        if (mx < selRight_ - w / 2 && selEnd_ > 0) --selEnd_;
    }
    caret_ = selEnd_;
    selRight_ = frameX_ + std::min(widthOfPrefix(selEnd_), width_) - 1;
    selTop_ = frameY_;
    selBottom_ = frameY_ + frameH_;
}

void TextInputBox::render(float x, float y)
{
    frameX_ = x - 1;
    frameY_ = y - 1;
    frameW_ = width_ + 2;
    frameH_ = height_ + 2;
    if (showBorder) {
        const float right = frameX_ + frameW_, bottom = frameY_ + frameH_;
        engine_->Gfx_RenderLine(frameX_, frameY_, right, frameY_, kBorderColor, 0.5f);
        engine_->Gfx_RenderLine(frameX_, frameY_, frameX_, bottom, kBorderColor, 0.5f);
        engine_->Gfx_RenderLine(right, bottom, right, frameY_, kBorderColor, 0.5f);
        engine_->Gfx_RenderLine(right, bottom, frameX_, bottom, kBorderColor, 0.5f);
    }
    box_.set(x, y, x + width_, y + height_);

    // What the input method is composing shows at the caret until it is
    // committed.
    const char16_t* shown = text_;
    std::u16string withComposition;
    int caretUnits = caret_;
    int composedUnits = 0;
    if (focused()) {
        int cursor = 0;
        const char* composing = engine_->Input_GetComposition(&cursor);
        if (composing && *composing) {
            std::u16string units = CodePageToUtf16(composing, "UTF-8");
            composedUnits = int(units.size());
            withComposition.assign(text_, size_t(caret_));
            withComposition += units;
            withComposition += text_ + caret_;
            shown = withComposition.c_str();
            caretUnits = caret_ + int(UnitsOfCharacters(units, cursor));
        }
    }

    float tx = x, cx = x;
    if (caretUnits > 0) {
        const float p = widthOf(shown, caretUnits);
        // Scrolled left so that the caret stays at the right edge.
        if (p > width_) tx = x - (p - width_);
        cx = tx + p;
    }
    textX_ = tx;

    engine_->Gfx_SetClipping(int(frameX_), int(frameY_), int(frameW_), int(frameH_));
    if (focused()) selectionSprite_.renderStretched(selLeft_ + 1, selTop_, selRight_ + 1, selBottom_);
    font_.drawText(tx, y, shown);
    if (composedUnits > 0) {
        const float from = tx + widthOf(shown, caret_);
        const float to = tx + widthOf(shown, caret_ + composedUnits);
        const float line = y + height_;
        engine_->Gfx_RenderLine(from, line, to, line, kUnderlineColor, 0.5f);
    }
    if (focused() && caretVisible_) caretSprite_.render(cx - 1, y);
    engine_->Gfx_SetClipping(0, 0, 0, 0);

    syncTextInput();
}

namespace texttest {

void ResetTextBoxes()
{
    TextInputBox::focusedBox = nullptr;
    g_pendingCount = 0;
    g_procInstalled = false;
    g_replacedProc = nullptr;
    g_procEngine = nullptr;
}

}  // namespace texttest
