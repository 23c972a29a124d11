/*
 * Parses resource scripts into entries and builds textures, sprites, animations and raw data from
 * them on first request. The constructor reads the script and its includes through readScript,
 * readDefinitions and readBody; the getters then find an entry by kind and name and keep what they
 * load in it. Each recorded entry sits in a per-kind list, which the destructor walks to free it,
 * and in a per-kind map for lookup. The parsing helpers share one token stream, so each depends on
 * whether the one before left its last token current or put it back.
 */
#include "toolkit/resource_manager.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// One bit per parameter token, counted from TokFilename, which gets bit 0. A token below
// TokFilename, or 32 or more above it, would make the shift undefined, so unknown tokens must be
// filtered out first, as Accepts does.
constexpr unsigned Param(int token) { return 1u << (token - TokFilename); }

constexpr unsigned kSpriteParams = Param(TokTextureParam) | Param(TokRect) | Param(TokHotspot) | Param(TokBlendmode) |
                                   Param(TokColor) | Param(TokZorder) | Param(TokFlip);

// The parameters each kind accepts; "resgroup" is added for all but scripts.
// The game's own scripts use only textures, sprites and animations; the other
// kinds are parsed and checked because the format has them, so that a script
// naming one still reads as the format says.
constexpr unsigned kKindParams[ResKindCount] = {
    0,                                                                  // script
    Param(TokFilename),                                                 // raw file
    Param(TokFilename) | Param(TokMipmap),                              // texture
    Param(TokFilename),                                                 // sound
    Param(TokFilename) | Param(TokAmplify),                             // music
    Param(TokFilename),                                                 // stream
    Param(TokSize) | Param(TokZbuffer),                                 // target
    kSpriteParams,                                                      // sprite
    kSpriteParams | Param(TokFrames) | Param(TokFps) | Param(TokMode),  // animation
    Param(TokFilename) | Param(TokMipmap) | Param(TokBlendmode) | Param(TokColor) | Param(TokZorder) | Param(TokScale) |
        Param(TokProportion) | Param(TokTracking) | Param(TokSpacing) | Param(TokRotation),  // font
    Param(TokFilename) | Param(TokSpriteParam),                                              // particle system
    Param(TokTextureParam) | Param(TokRect) | Param(TokMesh) | Param(TokBlendmode) | Param(TokColor) |
        Param(TokZorder),  // distortion mesh
    Param(TokFilename),    // string table
};

// The range checks come before the table lookup and the shift, which both rely on them. A script
// accepts no parameter at all, not even resgroup, because its kind is refused before resgroup is
// looked at.
bool Accepts(int kind, int token)
{
    if (!IsParamToken(token) || kind <= ResScript || kind >= ResKindCount) return false;
    if (token == TokResgroup) return true;
    return (kKindParams[kind] & Param(token)) != 0;
}

// Stores at most kScriptTextMax characters; longer texts are cut.
void CopyText(char* to, const char* from)
{
    // The target needs kScriptTextMax + 1 bytes, the last for the terminator. A null source gives
    // an empty text.
    const size_t length = from ? strnlen(from, kScriptTextMax) : 0;
    if (length) std::memcpy(to, from, length);
    to[length] = 0;
}

// The file a script name stands for, whatever the spelling: relative names
// lie below the executable's folder; links and dot segments are resolved.
std::string RealScriptPath(HGE* engine, const char* name)
{
    // Used as the key in readScripts, so that "a/../b.res" and "b.res" count as one script. The
    // weak form also resolves paths whose last parts don't exist; if resolving fails, the
    // unresolved path is the key.
    std::string path = name;
    if (engine && !path.empty() && path[0] != '/') path = engine->Resource_MakePath(name);
    std::error_code error;
    const std::filesystem::path real = std::filesystem::weakly_canonical(path, error);
    return error ? path : real.string();
}

// Reads the separator (never examined) and the value token after it.
void NextValue(ScriptParser& parser)
{
    // Works for first and later values alike: in "size=256,128" the first call passes over '=' and
    // stops at 256, the second passes over ',' and stops at 128.
    parser.getToken();
    parser.getToken();
}

}  // namespace

ResourceManager::ResourceManager(const char* scriptPath) : engine(hgeCreate(HGE_VERSION))
{
    readScript(scriptPath ? scriptPath : "", nullptr);
    // What guards against reading a script twice is needed no more.
    readScripts.clear();
}

ResourceManager::~ResourceManager()
{
    // The head moves on before the entry is freed, since its next pointer goes with it. Sprites,
    // animations and data handed out by the getters end here, so callers must not use them after
    // the manager is gone. The engine is released last because freeEntry needs it.
    for (ResourceEntry*& head : lists) {
        while (ResourceEntry* e = head) {
            head = e->next;
            freeEntry(e);
        }
    }
    if (engine) engine->Release();
}

// An entry frees what it holds itself. A sprite's texture is not among that: getTexture keeps the
// handle in a texture entry, which may serve many sprites.
void ResourceManager::freeEntry(ResourceEntry* e)
{
    delete e->object;
    if (e->textureHandle) engine->Texture_Free(e->textureHandle);
    if (e->data) engine->Resource_Free(e->data);
    delete e;
}

ResourceEntry* ResourceManager::find(int kind, const char* name) const
{
    if (!name || kind < 0 || kind >= ResKindCount) return nullptr;
    // Names are kept cut to kScriptTextMax: a longer one matches none.
    if (strnlen(name, kScriptTextMax + 1) > kScriptTextMax) return nullptr;
    const auto found = byName[kind].find(name);
    return found == byName[kind].end() ? nullptr : found->second;
}

// New entries go to the front, so the lists run from newest to oldest. emplace leaves an existing
// key alone, so the name must be looked up first: readDefinitions turns down duplicates, and
// getTexture records a file only after find came back empty.
void ResourceManager::record(ResourceEntry* entry)
{
    entry->next = lists[entry->kind];
    lists[entry->kind] = entry;
    byName[entry->kind].emplace(entry->name, entry);
}

const ResourceEntry* ResourceManager::findEntry(ResourceKind kind, const char* name) const { return find(kind, name); }

// Reads one script and, through readDefinitions, the scripts it includes. reporter is the parser
// of the including script, whose current token is the name being included, so messages point
// there; it is null for the outermost script, whose absence goes straight to the log.
void ResourceManager::readScript(const char* name, ScriptParser* reporter)
{
    const std::string real = RealScriptPath(engine, name);
    if (readScripts.count(real)) {
        if (reporter) reporter->scriptError("Script ", " already has been parsed.");
        return;
    }
    // Each level of include nests another readScript and readDefinitions on the stack, and this
    // bounds it. The outermost script counts as a level: includeDepth is already 1 while its own
    // includes are handled.
    if (reporter && includeDepth >= kMaxIncludeDepth) {
        reporter->scriptError("Script ", " is included too deeply (more than 32 levels); not read.");
        return;
    }

    DWORD size = 0;
    void* data = engine->Resource_Load(name, &size);
    if (!data) {
        if (reporter) {
            reporter->scriptError("Script ", " not found.");
        } else {
            engine->System_Log("Script '%s' not found.", name);
        }
        return;
    }
    // The copy lets the engine's buffer go at once. It must outlive the parser below, which is
    // given a pointer into it.
    std::string text(static_cast<const char*>(data), size);  // NUL-terminated copy
    engine->Resource_Free(data);

    // Marked before its definitions are read, so a script that includes itself, directly or
    // through another, is turned away above instead of recursing.
    readScripts.insert(real);

    ScriptParser parser(name, text.c_str());
    ++includeDepth;
    readDefinitions(parser);
    --includeDepth;
}

// Reads definitions of the form: kind, name, optional colon and base name, then a body in braces.
// After an error it skips to the next kind keyword and goes on, so one bad definition doesn't cost
// the rest of the script.
void ResourceManager::readDefinitions(ScriptParser& parser)
{
    while (parser.getToken() != TokEnd) {
        const int token = parser.tokenType();

        if (token == TokInclude) {
            parser.getToken();
            const std::string included = parser.tokenText();
            readScript(included.c_str(), &parser);
            continue;
        }

        if (!IsKindToken(token)) {
            parser.scriptError("Unrecognized resource specificator ", ".");
            skipDefinition(parser);
            continue;
        }

        // The count runs across all included scripts and takes in definitions that later turn out
        // to be duplicates or malformed. Returning ends just this script; an including script
        // carries on and stops at its own next definition, where reportedTooMany keeps the message
        // from being repeated.
        if (definitions >= kMaxDefinitions) {
            if (!reportedTooMany) {
                parser.scriptError("More than 4096 definitions; ", " and the rest are not read.");
                reportedTooMany = true;
            }
            return;
        }
        ++definitions;

        // Kind tokens must follow TokInclude in the order of ResourceKind, with TokInclude itself
        // standing at 0 for scripts. Reordering either enumeration alone would file definitions
        // under the wrong kind.
        const int kind = token - TokInclude;
        parser.getToken();
        if (find(kind, parser.tokenText())) {
            parser.scriptError("Resource ", " of the same type already has been defined.");
            skipDefinition(parser);
            continue;
        }
        // Copied out because the getToken calls below move on from the name.
        char name[kScriptTextMax + 1];
        CopyText(name, parser.tokenText());

        // A base must be of the same kind and already defined. An unknown one is reported, but the
        // body is still read, starting from the defaults. With or without a base, the token
        // checked below is the one that should be '{'.
        const ResourceEntry* base = nullptr;
        parser.getToken();
        if (parser.tokenType() == TokColon) {
            parser.getToken();
            base = find(kind, parser.tokenText());
            if (!base) parser.scriptError("Base resource ", " is not defined.");
            parser.getToken();
        }

        if (parser.tokenType() == TokOpenBrace) {
            readBody(parser, kind, name, base);
        } else {
            parser.scriptError("Illegal resource syntax, ", " found; '{' expected.");
            skipDefinition(parser);
        }
    }
}

// Moves on before testing, so the token current at the call is not examined. The one that ends the
// skip is put back for the main loop to read as the start of the next definition. Braces play no
// part in the search.
void ResourceManager::skipDefinition(ScriptParser& parser)
{
    int token;
    do {
        token = parser.getToken();
    } while (!IsKindToken(token) && token != TokEnd);
    parser.putBack();
}

void ResourceManager::readBody(ScriptParser& parser, int kind, const char* name, const ResourceEntry* base)
{
    // Copying the base carries over all its parameters, so a sprite based on another can give just
    // a new rect and keep the texture, color and hotspot.
    auto* entry = base ? new ResourceEntry(*base) : new ResourceEntry;
    entry->kind = static_cast<ResourceKind>(kind);
    CopyText(entry->name, name);
    // What the base has loaded stays with the base. If these pointers were copied, both entries
    // would free the same object, texture or data.
    entry->data = nullptr;
    entry->textureHandle = 0;
    entry->object = nullptr;
    entry->next = nullptr;

    while (nextParameter(parser, false)) {
        if (Accepts(kind, parser.tokenType())) {
            readParameter(parser, *entry);
        } else {
            nextParameter(parser, true);
        }
    }

    // Recorded even when the closing brace is missing.
    record(entry);
}

// Without ignore, steps to the next token and returns true with it current, or false once the body
// is over. With ignore, reports the current token and skips past it and its values, leaving the
// token that ended the skip put back for the next plain call. In a texture body "frames=4
// mipmap=true", frames is reported, '=' and 4 are dropped, and mipmap is read next.
bool ResourceManager::nextParameter(ScriptParser& parser, bool ignore)
{
    if (ignore) parser.putBack();
    parser.getToken();
    bool reported = false;
    for (;;) {
        const int token = parser.tokenType();
        if (token == TokCloseBrace) {
            if (ignore) {
                parser.putBack();
                return true;
            }
            return false;
        }
        if (IsKindToken(token) || token == TokEnd) {
            // The keyword goes back in either mode, so the definition it opens is not lost when a
            // closing brace is missing. In ignore mode the complaint is left to the plain call
            // that follows.
            parser.putBack();
            if (ignore) return true;
            parser.scriptError("'}' missed, ", " encountered.");
            return false;
        }
        if (ignore && !reported) {
            parser.scriptError("Unsupported resource parameter ", ".");
            reported = true;
            int next;
            do {
                next = parser.getToken();
            } while (!IsParamToken(next) && !IsKindToken(next) && next != TokCloseBrace && next != TokEnd);
            parser.putBack();
            parser.getToken();
            continue;
        }
        if (ignore) parser.putBack();
        return true;
    }
}

// Reads values as long as '=' or ',' comes before them, each changing one bit of what the entry
// already holds, by default or from its base. With flags at AnimLoop (4), TokReverse makes 5 and
// TokNoLoop then leaves 1. An unknown value is reported and the reading goes on.
void ResourceManager::readFlags(ScriptParser& parser, int& flags, bool animationMode)
{
    for (;;) {
        const int separator = parser.getToken();
        if (separator != TokEquals && separator != TokComma) {
            parser.putBack();  // the next parameter
            return;
        }
        const int value = parser.getToken();
        if (value == TokEnd) {
            parser.putBack();
            return;
        }
        bool known = true;
        if (animationMode) {
            switch (value) {
            case TokForward: flags &= ~AnimReverse; break;
            case TokReverse: flags |= AnimReverse; break;
            case TokPingPong: flags |= AnimPingPong; break;
            case TokNoPingPong: flags &= ~AnimPingPong; break;
            case TokLoop: flags |= AnimLoop; break;
            case TokNoLoop: flags &= ~AnimLoop; break;
            default: known = false;
            }
        } else {
            switch (value) {
            case TokColorMul: flags &= ~BLEND_COLORADD; break;
            case TokColorAdd: flags |= BLEND_COLORADD; break;
            case TokAlphaBlend: flags |= BLEND_ALPHABLEND; break;
            case TokAlphaAdd: flags &= ~BLEND_ALPHABLEND; break;
            case TokZWrite: flags |= BLEND_ZWRITE; break;
            case TokNoZWrite: flags &= ~BLEND_ZWRITE; break;
            default: known = false;
            }
        }
        if (!known) parser.scriptError("Unsupported value ", ".");
    }
}

// Expects the parameter's name as the current token and that Accepts has allowed it for the
// entry's kind; the switch itself doesn't look at the kind. Values are stored as they are read, so
// a parameter given twice keeps the later ones.
bool ResourceManager::readParameter(ScriptParser& parser, ResourceEntry& e)
{
    switch (parser.tokenType()) {
    case TokFilename:
        NextValue(parser);
        CopyText(e.filename, parser.tokenText());
        break;
    case TokResgroup:
        NextValue(parser);
        e.group = parser.tokenAsInt();
        break;
    case TokMipmap:
        NextValue(parser);
        e.mipmap = parser.tokenAsBool();
        break;
    case TokAmplify:
        NextValue(parser);
        e.amplify = parser.tokenAsInt();
        break;
    case TokSize:
        NextValue(parser);
        e.width = parser.tokenAsInt();
        NextValue(parser);
        e.height = parser.tokenAsInt();
        break;
    case TokZbuffer:
        NextValue(parser);
        e.zbuffer = parser.tokenAsBool();
        break;
    case TokTextureParam:
        NextValue(parser);
        CopyText(e.texture, parser.tokenText());
        break;
    case TokRect:
        // Four values in the order x, y, width, height, as getSprite and getAnimation pass them
        // on.
        for (float& v : e.rect) {
            NextValue(parser);
            v = parser.tokenAsFloat();
        }
        break;
    case TokHotspot:
        NextValue(parser);
        e.hotX = parser.tokenAsFloat();
        NextValue(parser);
        e.hotY = parser.tokenAsFloat();
        break;
    case TokBlendmode: readFlags(parser, e.blend, false); break;
    case TokColor:
        NextValue(parser);
        e.color = parser.tokenAsColor();
        break;
    case TokZorder:
        NextValue(parser);
        e.zorder = parser.tokenAsFloat();
        break;
    case TokFlip:
        NextValue(parser);
        e.flipX = parser.tokenAsBool();
        NextValue(parser);
        e.flipY = parser.tokenAsBool();
        break;
    case TokScale:
        NextValue(parser);
        e.scale = parser.tokenAsFloat();
        break;
    case TokProportion:
        NextValue(parser);
        e.proportion = parser.tokenAsFloat();
        break;
    case TokRotation:
        NextValue(parser);
        e.rotation = parser.tokenAsFloat();
        break;
    case TokFrames:
        NextValue(parser);
        e.frames = parser.tokenAsInt();
        break;
    case TokFps:
        NextValue(parser);
        e.fps = parser.tokenAsFloat();
        break;
    case TokMode: readFlags(parser, e.mode, true); break;
    case TokTracking:
        NextValue(parser);
        e.tracking = parser.tokenAsFloat();
        break;
    case TokSpacing:
        NextValue(parser);
        e.spacing = parser.tokenAsFloat();
        break;
    case TokSpriteParam:
        NextValue(parser);
        CopyText(e.sprite, parser.tokenText());
        break;
    case TokMesh:
        NextValue(parser);
        e.meshCols = parser.tokenAsInt();
        NextValue(parser);
        e.meshRows = parser.tokenAsInt();
        break;
    default: return false;
    }
    return true;
}

HTEXTURE ResourceManager::getTexture(const char* name, int group)
{
    if (!name) return 0;
    if (ResourceEntry* e = find(ResTexture, name)) {
        // Loaded on first use and shared from then on. A failed load leaves the handle at 0, so
        // the next request tries again. The group argument has no effect here: it is stored just
        // for files recorded below.
        if (!e->textureHandle) e->textureHandle = engine->Texture_Load(e->filename, 0, e->mipmap);
        return e->textureHandle;
    }
    // An image file named directly. Names that cannot be recorded whole are
    // refused rather than loaded again on every request.
    if (!name[0] || std::strlen(name) > kScriptTextMax) return 0;
    const HTEXTURE texture = engine->Texture_Load(name, 0, false);
    if (!texture) return 0;
    auto* e = new ResourceEntry;
    e->kind = ResTexture;
    CopyText(e->name, name);
    CopyText(e->filename, name);
    e->group = group;
    e->mipmap = false;
    e->textureHandle = texture;
    // Recorded under its file name, so the next request finds it above and the destructor frees
    // the texture.
    record(e);
    return texture;
}

// Visits textures that are already loaded; entries nobody has asked for stay unloaded, so this
// belongs after the getters have run.
void ResourceManager::prepareTextures() const
{
    for (const ResourceEntry* e = lists[ResTexture]; e; e = e->next)
        if (e->textureHandle) engine->Texture_Prepare(e->textureHandle);
}

void ResourceManager::decodeTexturesAhead() const
{
    // The handles are gathered first so that the engine gets them in a single call.
    std::vector<HTEXTURE> textures;
    for (const ResourceEntry* e = lists[ResTexture]; e; e = e->next)
        if (e->textureHandle) textures.push_back(e->textureHandle);
    engine->Texture_DecodeAhead(textures.data(), int(textures.size()));
}

// The handles stay in their entries, so getTexture goes on returning the same ones afterwards.
void ResourceManager::letGoTextures() const
{
    for (const ResourceEntry* e = lists[ResTexture]; e; e = e->next)
        if (e->textureHandle) engine->Texture_LetGo(e->textureHandle);
}

Sprite* ResourceManager::getSprite(const char* name)
{
    ResourceEntry* e = find(ResSprite, name);
    if (!e) return nullptr;
    // Built once and kept, so all callers of one name share a single sprite: a color or flip set
    // by one shows for the others. If the texture can't be had, the sprite is still built with
    // handle 0, and later calls return that sprite without trying again.
    if (!e->object) {
        const HTEXTURE texture = getTexture(e->texture, e->group);
        auto* sprite = new Sprite(texture, e->rect[0], e->rect[1], e->rect[2], e->rect[3]);
        sprite->setColor(e->color, -1);
        sprite->setZ(e->zorder, -1);
        sprite->blend = e->blend;
        sprite->hotX = e->hotX;
        sprite->hotY = e->hotY;
        sprite->setFlip(e->flipX, e->flipY);
        e->object = sprite;
    }
    return e->object;
}

Animation* ResourceManager::getAnimation(const char* name)
{
    ResourceEntry* e = find(ResAnimation, name);
    if (!e) return nullptr;
    if (!e->object) {
        const HTEXTURE texture = getTexture(e->texture, e->group);
        auto* anim = new Animation(texture, e->frames, e->fps, e->rect[0], e->rect[1], e->rect[2], e->rect[3]);
        anim->setColor(e->color, -1);
        anim->setZ(e->zorder, -1);
        anim->blend = e->blend;
        anim->hotX = e->hotX;
        anim->hotY = e->hotY;
        anim->setFlip(e->flipX, e->flipY);
        // Puts the strip on its starting frame: 0, or the last one when reversed, so 8 frames with
        // AnimReverse begin at frame 7. It doesn't start the animation; that takes a call to play.
        anim->setMode(e->mode);
        e->object = anim;
    }
    // The cast holds because entries of kind ResAnimation get their object nowhere but here, and
    // readBody clears the pointer when it copies a base.
    return static_cast<Animation*>(e->object);
}

// The data stays with the manager, so callers must not free it, and its size is not passed on.
// After a failed load the next call tries again.
void* ResourceManager::getResource(const char* name)
{
    ResourceEntry* e = find(ResRaw, name);
    if (!e) return nullptr;
    if (!e->data) e->data = engine->Resource_Load(e->filename, nullptr);
    return e->data;
}
