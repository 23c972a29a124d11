// Reads a screen's resource script (and what it includes) once, keeps every
// definition by name and builds the described object on first request. The
// manager owns everything it hands out, textures included: copies of its
// sprites and animations must not be drawn after it is destroyed.
#pragma once

#include <set>
#include <string>
#include <unordered_map>

#include "engine/hge.h"
#include "toolkit/animation.h"
#include "toolkit/script_parser.h"
#include "toolkit/sprite.h"

// Kinds of definitions, also the index of each kind's list.
enum ResourceKind {
    ResScript = 0,  // "Include": only guards against reading a script twice
    ResRaw,         // "Resource"
    ResTexture,
    ResSound,
    ResMusic,
    ResStream,
    ResTarget,
    ResSprite,
    ResAnimation,
    ResFont,
    ResParticle,
    ResDistortion,
    ResStringTable,
    ResKindCount
};

// One definition. Every kind uses a subset of the fields; the rest keep
// their defaults.
struct ResourceEntry {
    ResourceKind kind = ResScript;
    char name[kScriptTextMax + 1] = {};
    int group = 0;  // "resgroup"

    char filename[kScriptTextMax + 1] = {};
    bool mipmap = false;
    int amplify = 50;
    int width = 256, height = 256;  // render target size
    bool zbuffer = false;
    char texture[kScriptTextMax + 1] = {};  // Texture resource or image file
    float rect[4] = {0, 0, 0, 0};           // x, y, w, h
    float hotX = 0, hotY = 0;
    int blend = BLEND_DEFAULT;
    DWORD color = 0xFFFFFFFF;
    float zorder = 0.5f;
    bool flipX = false, flipY = false;
    int frames = 1;
    float fps = 12.0f;
    int mode = AnimLoop;
    float scale = 1.0f, proportion = 1.0f, tracking = 0.0f, spacing = 1.0f, rotation = 0.0f;
    char sprite[kScriptTextMax + 1] = {};  // particle system's sprite
    int meshCols = 2, meshRows = 2;

    // Objects built on first request.
    void* data = nullptr;  // raw file bytes
    HTEXTURE textureHandle = 0;
    Sprite* object = nullptr;  // the Sprite or Animation

    ResourceEntry* next = nullptr;
};

class ResourceManager {
public:
    // Includes nest at most this deep; a deeper one is reported and skipped.
    static constexpr int kMaxIncludeDepth = 32;
    // A screen needs a few dozen definitions; past this many (the script and
    // its includes together) the rest are reported once and not read.
    static constexpr int kMaxDefinitions = 4096;

    // Reads the script at scriptPath and everything it includes; problems go
    // to the engine log, construction never fails.
    explicit ResourceManager(const char* scriptPath);
    ~ResourceManager();
    ResourceManager(const ResourceManager&) = delete;
    ResourceManager& operator=(const ResourceManager&) = delete;

    // A Texture resource of that name, or else the image file of that name.
    // 0 when neither loads; a failed load is tried again next time.
    HTEXTURE getTexture(const char* name, int group = 0);
    // Null when no definition of that kind has the name.
    Sprite* getSprite(const char* name);
    Animation* getAnimation(const char* name);
    // Every texture loaded so far decoded and on the renderer now (see
    // HGE::Texture_Prepare).
    void prepareTextures() const;
    // Every texture loaded so far off the renderer until next drawn (see
    // HGE::Texture_LetGo).
    void letGoTextures() const;
    // Every texture loaded so far decoded on a thread of its own meanwhile
    // (see HGE::Texture_DecodeAhead).
    void decodeTexturesAhead() const;
    // The bytes of a "Resource" definition's file; null when it will not load.
    void* getResource(const char* name);

    // The definition of that kind and name, null when there is none.
    const ResourceEntry* findEntry(ResourceKind kind, const char* name) const;
    // Head of a kind's list (newest definition first), for walking it.
    const ResourceEntry* firstEntry(ResourceKind kind) const { return lists[kind]; }

private:
    ResourceEntry* find(int kind, const char* name) const;
    void readScript(const char* name, ScriptParser* reporter);
    void readDefinitions(ScriptParser& parser);
    void readBody(ScriptParser& parser, int kind, const char* name, const ResourceEntry* base);
    bool nextParameter(ScriptParser& parser, bool ignore);
    bool readParameter(ScriptParser& parser, ResourceEntry& entry);
    void readFlags(ScriptParser& parser, int& flags, bool animationMode);
    void skipDefinition(ScriptParser& parser);
    void freeEntry(ResourceEntry* entry);

    void record(ResourceEntry* entry);

    ResourceEntry* lists[ResKindCount] = {};
    // The same entries by name, so that a look-up does not walk a list.
    std::unordered_map<std::string, ResourceEntry*> byName[ResKindCount];
    int definitions = 0;
    bool reportedTooMany = false;
    HGE* engine;
    // While reading: the scripts read so far, by their real path (one file
    // reached under two spellings is still one script), and how deep the
    // current include is.
    std::set<std::string> readScripts;
    int includeDepth = 0;
};
