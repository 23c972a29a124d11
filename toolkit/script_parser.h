// The tokeniser of resource scripts: one script text, its current token, the
// read position and the line number for messages.
#pragma once

#include <map>
#include <string>

#include "engine/hge.h"

// Token types. The kind keywords run from TokInclude to TokStringTable in the
// order of ResourceKind, so TokInclude + kind is the keyword of a kind.
enum ScriptToken {
    TokEnd = 0,
    // punctuation
    TokEquals,
    TokColon,
    TokComma,
    TokOpenBrace,
    TokCloseBrace,
    // booleans
    TokTrue,
    TokFalse,
    // kinds
    TokInclude,
    TokResource,
    TokTexture,
    TokSound,
    TokMusic,
    TokStream,
    TokTarget,
    TokSprite,
    TokAnimation,
    TokFont,
    TokParticle,
    TokDistortion,
    TokStringTable,
    // parameters
    TokFilename,
    TokResgroup,
    TokMipmap,
    TokAmplify,
    TokSize,
    TokZbuffer,
    TokTextureParam,
    TokRect,
    TokHotspot,
    TokBlendmode,
    TokColor,
    TokZorder,
    TokFlip,
    TokScale,
    TokProportion,
    TokRotation,
    TokFrames,
    TokFps,
    TokMode,
    TokTracking,
    TokSpacing,
    TokSpriteParam,
    TokMesh,
    // values
    TokColorMul,
    TokColorAdd,
    TokAlphaBlend,
    TokAlphaAdd,
    TokZWrite,
    TokNoZWrite,
    TokForward,
    TokReverse,
    TokPingPong,
    TokNoPingPong,
    TokLoop,
    TokNoLoop,
    TokCircle,
    TokRectValue,
    TokAlpha,
    // anything else
    TokNumber,
    TokWord,
};

constexpr int kScriptTextMax = 127;  // longest stored token text

inline bool IsKindToken(int t) { return t >= TokInclude && t <= TokStringTable; }
inline bool IsParamToken(int t) { return t >= TokFilename && t <= TokMesh; }
inline bool IsValueToken(int t) { return t >= TokColorMul && t <= TokAlpha; }

class ScriptParser {
public:
    // text must stay alive and end with a NUL; name is used in messages.
    ScriptParser(const char* name, const char* text);
    ~ScriptParser();
    ScriptParser(const ScriptParser&) = delete;
    ScriptParser& operator=(const ScriptParser&) = delete;

    // Reads the next token and returns its type.
    int getToken();
    // Steps the read position back by the current token's text length.
    void putBack();

    int tokenType() const { return type; }
    // At most kScriptTextMax characters; longer tokens are cut.
    const char* tokenText() const { return text; }
    int getLine() const { return line; }
    const char* getName() const { return name.c_str(); }

    // The current token converted as a value. A whole number beyond int is
    // held at its ends; a number that is not finite (nan, inf, beyond
    // float) is logged and read as 0.
    int tokenAsInt() const;
    float tokenAsFloat() const;
    bool tokenAsBool() const;
    DWORD tokenAsColor() const;

    // Writes "<script>, line <n>: <lead>'<token>'<trail>" to the engine log.
    // A damaged script can make the same kind of message endlessly: after
    // kRepeatedMessages of one kind, the next says that more are not logged,
    // and the rest are dropped.
    void scriptError(const char* lead, const char* trail) const;

    static constexpr int kRepeatedMessages = 3;

private:
    void setText(const char* from, size_t length);

    std::string name;  // whole, so long paths show in full in the log
    const char* script;
    size_t pos = 0;
    int line = 1;
    int pendingLines = 0;
    int type = TokEnd;
    char text[kScriptTextMax + 1] = {};
    size_t textLength = 0;  // full length, before any cut
    HGE* engine;
    mutable std::map<std::string, int> reported;  // messages so far, by kind
};
