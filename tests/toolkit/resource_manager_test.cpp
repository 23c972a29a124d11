/*
 * Checks how resource scripts are read into entries, how objects are built from those entries on
 * request, and which log lines reading writes. A test opens a fixture, or a script it writes into
 * a scratch folder, with a ResourceManager; it then looks at the recorded definition through Entry
 * and at the finished object through getters such as getSprite. The whole script is read in the
 * manager's constructor, so a LogCapture has to exist before the manager to see the messages.
 * Fixtures that need absolute paths go through Materialise first.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/test_paths.h"
#include "toolkit/resource_manager.h"
#include "toolkit/toolkit_fixture.h"

namespace {

using ResourceManagerTest = EngineTest;

// Copies a fixture into dir with @DIR@ and @DATA@ replaced, so scripts can
// name each other and the test pictures by absolute path.
std::string Materialise(const std::string& dir, const std::string& name)
{
    std::string text = ReadFileBytes(DataPath(name));
    const std::pair<std::string, std::string> subs[] = {{"@DIR@", dir}, {"@DATA@", test_paths::kTestData}};
    for (const auto& [from, to] : subs) {
        // The search goes on behind the inserted text, so a replacement that itself held the
        // marker could not loop forever. With dir "/t", "@DIR@/a" becomes "/t/a" and the next
        // search starts at index 2.
        for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
    }
    const std::string path = dir + "/" + name;
    // Only this one fixture is copied. A script it includes from dir has to be materialised by its
    // own call before the manager reads the first.
    WriteFileBytes(path, text);
    return path;
}

// Looks up a definition without building its object. A missing one fails the test but still gives
// a valid reference to a default entry, so the field checks that follow report differences instead
// of reading through null.
const ResourceEntry& Entry(const ResourceManager& rm, ResourceKind kind, const char* name)
{
    const ResourceEntry* e = rm.findEntry(kind, name);
    if (!e) {
        ADD_FAILURE() << "no entry " << name << " of kind " << kind;
        // Static because the caller keeps a reference to it after this function returns.
        static const ResourceEntry missing;
        return missing;
    }
    return *e;
}

// The four numbers are stored as x, y, width, height, so the last two are a size and not the
// opposite corner.
void ExpectRect(const ResourceEntry& e, float x, float y, float w, float h)
{
    EXPECT_FLOAT_EQ(e.rect[0], x) << e.name;
    EXPECT_FLOAT_EQ(e.rect[1], y) << e.name;
    EXPECT_FLOAT_EQ(e.rect[2], w) << e.name;
    EXPECT_FLOAT_EQ(e.rect[3], h) << e.name;
}

}  // namespace

TEST_F(ResourceManagerTest, ReadingProblemsAreLoggedWordForWord)
{
    // One row per fixture with all the lines its reading must log, in order. An empty list demands
    // silence, which covers input that is accepted without complaint. The tests below open the
    // same fixtures to see what was recorded in spite of these messages.
    struct Case {
        const char* fixture;
        std::vector<std::string> lines;  // after "<path>, "
    } cases[] = {
        {"colours.pak", {"line 4: Unsupported resource parameter '00FF'."}},
        {"rectangle.pak", {"line 1: Illegal resource syntax, 'angle' found; '{' expected."}},
        {"duplicate.pak", {"line 2: Resource 'ball' of the same type already has been defined."}},
        {"bases.pak",
         {"line 2: Base resource 'base' is not defined.", "line 4: Base resource 'nobody' is not defined."}},
        {"missing_brace.pak", {"line 6: '}' missed, '<EOF>' encountered."}},
        {"missing_brace_kind.pak", {"line 4: '}' missed, 'Sprite' encountered."}},
        {"modes.pak", {"line 6: Unsupported value 'SIDEWAYS'."}},
        {"bools.pak", {}},
        {"unknown_param.pak",
         {"line 4: Unsupported resource parameter 'wobble'.", "line 6: Unsupported resource parameter 'frames'.",
          "line 9: Unrecognized resource specificator 'Wibble'."}},
        {"kinds.pak", {}},
        {"long_names.pak", {}},
        {"not_finite.pak",
         {"line 3: Value 'nan' is not a finite number; 0 is used.",
          "line 9: Value 'inf' is not a finite number; 0 is used.",
          "line 14: Value '9999999999999999999999999999999999999999' is not a finite number; 0 is used."}},
    };
    for (const Case& c : cases) {
        const std::string path = DataPath(c.fixture);
        std::vector<std::string> want;
        for (const std::string& line : c.lines) want.push_back(path + ", " + line);
        // A new capture for each fixture, so lines from one cannot count for the next. It comes
        // before the manager, whose constructor does the logging.
        LogCapture log;
        ResourceManager rm(path.c_str());
        EXPECT_EQ(log.lines, want) << c.fixture;
    }
}

TEST_F(ResourceManagerTest, ColourWithDigitsThenLettersSplitsAndReadingGoesOn)
{
    ResourceManager rm(DataPath("colours.pak").c_str());
    // The colour ends early at 80FF; the rest, '00FF', is then taken for a parameter name and
    // gives the message listed for colours.pak above. The z order is still read, so the stray text
    // does not end the body.
    EXPECT_EQ(Entry(rm, ResSprite, "split").color, 0x80FFu);
    EXPECT_FLOAT_EQ(Entry(rm, ResSprite, "split").zorder, 0.25f);
    EXPECT_EQ(Entry(rm, ResSprite, "letters").color, 0xFF102030u);
    EXPECT_EQ(Entry(rm, ResSprite, "digits").color, 0x11223344u);
    EXPECT_EQ(Entry(rm, ResSprite, "lower").color, 0xFFA0B0C0u);
    EXPECT_EQ(Entry(rm, ResSprite, "long").color, 0x34567890u);

    Sprite* split = rm.getSprite("split");
    ASSERT_NE(split, nullptr);
    // One colour in the script goes to all four corners of the sprite, and the z order likewise.
    for (int v = 0; v < 4; ++v) EXPECT_EQ(split->getColor(v), 0x80FFu);
    EXPECT_FLOAT_EQ(split->getZ(3), 0.25f);
}

TEST_F(ResourceManagerTest, UnquotedNameStartingWithKeywordSplits)
{
    ResourceManager rm(DataPath("rectangle.pak").c_str());
    // The unquoted word was read as the keyword "rect" followed by "angle", where a '{' was
    // expected. That definition is dropped whole, so nothing may turn up under the shortened name
    // either.
    EXPECT_EQ(rm.getSprite("rect"), nullptr);
    // Only the quoted definition made "rectangle".
    Sprite* quoted = rm.getSprite("rectangle");
    ASSERT_NE(quoted, nullptr);
    EXPECT_FLOAT_EQ(quoted->getWidth(), 8);
    // The syntax error costs only its own definition; this one is still read in full.
    ExpectRect(Entry(rm, ResSprite, "after"), 1, 2, 3, 4);
}

TEST_F(ResourceManagerTest, DuplicateNameKeepsTheFirstAndKindsAreSeparate)
{
    ResourceManager rm(DataPath("duplicate.pak").c_str());
    Sprite* ball = rm.getSprite("ball");
    ASSERT_NE(ball, nullptr);
    // Width 10 belongs to the first "ball". The later sprite of that name is logged and dropped,
    // not merged into it.
    EXPECT_FLOAT_EQ(ball->getWidth(), 10);
    Animation* ballAnim = rm.getAnimation("ball");
    ASSERT_NE(ballAnim, nullptr);
    // The animation of the same name has its own width, so the lookup goes by kind and name
    // together.
    EXPECT_FLOAT_EQ(ballAnim->getWidth(), 30);
    EXPECT_NE(rm.getSprite("only"), nullptr);
    EXPECT_EQ(rm.getAnimation("only"), nullptr);
    EXPECT_EQ(rm.getSprite("Ball"), nullptr);  // names are case-sensitive
    EXPECT_EQ(rm.getAnimation("nothing"), nullptr);
    // Walks the list itself, since a lookup by name could not tell whether the refused duplicate
    // was linked in as well. Just "ball" and "only" may be there.
    int sprites = 0;
    for (const ResourceEntry* e = rm.firstEntry(ResSprite); e; e = e->next) ++sprites;
    EXPECT_EQ(sprites, 2);
}

TEST_F(ResourceManagerTest, BaseOfTheSameKindIsCopiedAndOverridden)
{
    ResourceManager rm(DataPath("bases.pak").c_str());
    // The child starts from a copy of the base's values and then applies its own, such as hotX 7
    // over the base's 5. Later changes to one entry therefore do not reach the other.
    const ResourceEntry& child = Entry(rm, ResSprite, "child");
    ExpectRect(child, 1, 2, 3, 4);
    EXPECT_EQ(child.color, 0x80FFFFFFu);
    EXPECT_EQ(child.group, 3);
    EXPECT_FLOAT_EQ(child.hotX, 7);
    EXPECT_FLOAT_EQ(child.hotY, 8);
    EXPECT_FLOAT_EQ(Entry(rm, ResSprite, "base").hotX, 5);  // the base is untouched

    // A Sprite is no base for an Animation: defaults apply.
    const ResourceEntry& anim = Entry(rm, ResAnimation, "anim");
    // The base is looked up among animations only, so the sprite "base" counts as not defined.
    // That is logged, and the animation is still recorded with its own 2 frames on top of the
    // defaults.
    ExpectRect(anim, 0, 0, 0, 0);
    EXPECT_EQ(anim.color, 0xFFFFFFFFu);
    EXPECT_EQ(anim.group, 0);
    EXPECT_EQ(anim.frames, 2);

    // An unknown base does not cancel the definition: the rectangle given in the body is kept.
    ExpectRect(Entry(rm, ResSprite, "orphan"), 0, 0, 9, 9);

    // The built sprite takes its values from the merged entry, so it needs no further look at the
    // base.
    Sprite* made = rm.getSprite("child");
    ASSERT_NE(made, nullptr);
    EXPECT_FLOAT_EQ(made->hotX, 7);
    EXPECT_FLOAT_EQ(made->getHeight(), 4);
}

TEST_F(ResourceManagerTest, BodyCutShortIsStillDefined)
{
    // The first of two ways to lose a closing brace: the script ends inside the body. What was
    // read up to there counts as the definition.
    ResourceManager atEnd(DataPath("missing_brace.pak").c_str());
    EXPECT_EQ(Entry(atEnd, ResAnimation, "first").frames, 3);
    EXPECT_EQ(Entry(atEnd, ResAnimation, "last").frames, 4);
    EXPECT_FLOAT_EQ(Entry(atEnd, ResAnimation, "last").fps, 8);
    Animation* last = atEnd.getAnimation("last");
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->getFrames(), 4);

    // The second way: the keyword of the next definition turns up inside the body. It ends the
    // open body but is not used up by that, so "next" is defined as well.
    ResourceManager beforeKind(DataPath("missing_brace_kind.pak").c_str());
    ExpectRect(Entry(beforeKind, ResSprite, "open"), 0, 0, 5, 5);
    ExpectRect(Entry(beforeKind, ResSprite, "next"), 0, 0, 6, 6);
}

TEST_F(ResourceManagerTest, FlagListsApplyInOrderFromTheDefaults)
{
    ResourceManager rm(DataPath("modes.pak").c_str());
    struct Case {
        ResourceKind kind;
        const char* name;
        // Both fields exist for either kind. A sprite keeps the default mode AnimLoop, and these
        // animations keep BLEND_DEFAULT, because their bodies leave the field alone.
        int mode, blend;
    } cases[] = {
        {ResAnimation, "pingpong", AnimReverse | AnimPingPong | AnimLoop, BLEND_DEFAULT},
        {ResAnimation, "once", 0, BLEND_DEFAULT},
        {ResAnimation, "back", AnimReverse, BLEND_DEFAULT},
        {ResAnimation, "odd", AnimPingPong | AnimLoop, BLEND_DEFAULT},
        {ResSprite, "glow", AnimLoop, BLEND_COLORADD | BLEND_ZWRITE},
        {ResSprite, "plain", AnimLoop, BLEND_ALPHABLEND},
    };
    // The entries are checked before any object is built, so a failure here points at reading and
    // not at building.
    for (const Case& c : cases) {
        EXPECT_EQ(Entry(rm, c.kind, c.name).mode, c.mode) << c.name;
        EXPECT_EQ(Entry(rm, c.kind, c.name).blend, c.blend) << c.name;
    }
    EXPECT_EQ(Entry(rm, ResAnimation, "odd").frames, 3);  // the list ended at "frames"

    Animation* pingpong = rm.getAnimation("pingpong");
    ASSERT_NE(pingpong, nullptr);
    // 7 is AnimReverse, AnimPingPong and AnimLoop together, the same value as in the entry.
    EXPECT_EQ(pingpong->getMode(), 7);
    EXPECT_EQ(pingpong->getFrame(), 3);  // reversed: shows the last frame
    EXPECT_FALSE(pingpong->isPlaying());
    Sprite* glow = rm.getSprite("glow");
    ASSERT_NE(glow, nullptr);
    // The blend flags reach the sprite unchanged; nothing from the default is mixed back in.
    EXPECT_EQ(glow->blend, BLEND_COLORADD | BLEND_ZWRITE);
}

TEST_F(ResourceManagerTest, BooleansAreTrueWhenTheyStartWithT)
{
    ResourceManager rm(DataPath("bools.pak").c_str());
    // A word that does not start with t reads as false and is not reported: bools.pak has an empty
    // list in the message table.
    EXPECT_FALSE(Entry(rm, ResTexture, "yes").mipmap);
    EXPECT_TRUE(Entry(rm, ResTexture, "capital").mipmap);
    EXPECT_TRUE(Entry(rm, ResTexture, "keyword").mipmap);
    EXPECT_TRUE(Entry(rm, ResSprite, "mixed").flipX);
    EXPECT_FALSE(Entry(rm, ResSprite, "mixed").flipY);
    EXPECT_FALSE(Entry(rm, ResSprite, "odd").flipX);
    EXPECT_TRUE(Entry(rm, ResSprite, "odd").flipY);
    // The two flips differ on purpose, so swapping them on the way from the entry to the sprite
    // would show.
    Sprite* odd = rm.getSprite("odd");
    ASSERT_NE(odd, nullptr);
    EXPECT_FALSE(odd->getFlipX());
    EXPECT_TRUE(odd->getFlipY());
}

TEST_F(ResourceManagerTest, UnknownParameterSkipsToTheNextOne)
{
    ResourceManager rm(DataPath("unknown_param.pak").c_str());
    // The parameters around the two refused ones must all arrive, which shows that skipping stops
    // at the next known parameter and does not swallow it.
    const ResourceEntry& knob = Entry(rm, ResSprite, "knob");
    ExpectRect(knob, 0, 0, 16, 16);
    EXPECT_FLOAT_EQ(knob.hotX, 8);
    EXPECT_FLOAT_EQ(knob.hotY, 8);
    // "frames" is a known word but not one for a sprite. It is reported like an unknown one, and
    // the field stays at its default of 1.
    EXPECT_EQ(knob.frames, 1);
    EXPECT_EQ(knob.color, 0xFF00FF00u);
    EXPECT_EQ(rm.findEntry(ResSprite, "thing"), nullptr);
    // The unknown kind 'Wibble' is logged, but it does not keep this sprite from being defined.
    EXPECT_FLOAT_EQ(Entry(rm, ResSprite, "last").zorder, 0.75f);
}

TEST_F(ResourceManagerTest, EveryKindIsRecordedInFull)
{
    // Reading records names and numbers without opening the files they name, so none of the
    // pictures, sounds or fonts has to exist for this test.
    ResourceManager rm(DataPath("kinds.pak").c_str());
    const ResourceEntry& blob = Entry(rm, ResRaw, "blob");
    // The file name is kept as written in the script, with no folder put in front.
    EXPECT_STREQ(blob.filename, "data.bin");
    EXPECT_EQ(blob.group, 2);
    const ResourceEntry& tiles = Entry(rm, ResTexture, "tiles");
    EXPECT_STREQ(tiles.filename, "tiles.png");
    EXPECT_TRUE(tiles.mipmap);
    EXPECT_EQ(tiles.group, 1);
    EXPECT_STREQ(Entry(rm, ResSound, "click").filename, "sound/click.wav");
    EXPECT_STREQ(Entry(rm, ResMusic, "theme").filename, "theme.ogg");
    EXPECT_EQ(Entry(rm, ResMusic, "theme").amplify, 80);
    EXPECT_STREQ(Entry(rm, ResStream, "voice").filename, "voice.ogg");
    const ResourceEntry& canvas = Entry(rm, ResTarget, "canvas");
    EXPECT_EQ(canvas.width, 512);
    EXPECT_EQ(canvas.height, 128);
    EXPECT_TRUE(canvas.zbuffer);
    const ResourceEntry& plain = Entry(rm, ResTarget, "plain");
    EXPECT_EQ(plain.width, 256);
    EXPECT_EQ(plain.height, 256);
    EXPECT_FALSE(plain.zbuffer);

    const ResourceEntry& knob = Entry(rm, ResSprite, "knob");
    EXPECT_STREQ(knob.texture, "tiles");
    // Four different numbers, so that mixed-up fields would be noticed; the hotspot goes on with 5
    // and 6 for the same reason.
    ExpectRect(knob, 1, 2, 3, 4);
    EXPECT_FLOAT_EQ(knob.hotX, 5);
    EXPECT_FLOAT_EQ(knob.hotY, 6);
    EXPECT_EQ(knob.blend, BLEND_COLORADD | BLEND_ALPHABLEND);
    EXPECT_EQ(knob.color, 0xEF123456u);
    EXPECT_FLOAT_EQ(knob.zorder, 0.125f);
    EXPECT_TRUE(knob.flipX);
    EXPECT_FALSE(knob.flipY);

    const ResourceEntry& spin = Entry(rm, ResAnimation, "spin");
    EXPECT_EQ(spin.frames, 6);
    EXPECT_FLOAT_EQ(spin.fps, 24.5f);
    EXPECT_EQ(spin.mode, AnimLoop | AnimPingPong);
    ExpectRect(spin, 0, 0, 8, 8);
    // Gives a mode on top of a base: its reverse flag is added to the flags copied from "spin",
    // while the frame count and texture come along unchanged.
    const ResourceEntry& spinBack = Entry(rm, ResAnimation, "spinBack");
    EXPECT_EQ(spinBack.frames, 6);
    EXPECT_EQ(spinBack.mode, AnimLoop | AnimPingPong | AnimReverse);  // from the base's flags
    EXPECT_STREQ(spinBack.texture, "tiles");

    const ResourceEntry& small = Entry(rm, ResFont, "small");
    EXPECT_STREQ(small.filename, "small.fnt");
    EXPECT_TRUE(small.mipmap);
    EXPECT_EQ(small.blend, BLEND_COLORMUL | BLEND_ALPHAADD);
    EXPECT_EQ(small.color, 0x80808080u);
    EXPECT_FLOAT_EQ(small.zorder, 0.25f);
    EXPECT_FLOAT_EQ(small.scale, 1.5f);
    EXPECT_FLOAT_EQ(small.proportion, 0.75f);
    EXPECT_FLOAT_EQ(small.tracking, 2);
    EXPECT_FLOAT_EQ(small.spacing, 1.25f);
    EXPECT_FLOAT_EQ(small.rotation, 0.5f);

    const ResourceEntry& sparks = Entry(rm, ResParticle, "sparks");
    EXPECT_STREQ(sparks.filename, "sparks.psi");
    // A particle entry stores the name of its sprite, not a pointer to it.
    EXPECT_STREQ(sparks.sprite, "knob");
    const ResourceEntry& wave = Entry(rm, ResDistortion, "wave");
    EXPECT_STREQ(wave.texture, "tiles");
    ExpectRect(wave, 0, 0, 64, 64);
    EXPECT_EQ(wave.meshCols, 8);
    EXPECT_EQ(wave.meshRows, 4);
    EXPECT_EQ(wave.blend, BLEND_ALPHABLEND);
    EXPECT_EQ(wave.color, 0xFF00FF00u);
    EXPECT_FLOAT_EQ(wave.zorder, 0.875f);
    EXPECT_STREQ(Entry(rm, ResStringTable, "words").filename, "words.txt");

    // Script entries only live while reading.
    EXPECT_EQ(rm.firstEntry(ResScript), nullptr);
}

TEST_F(ResourceManagerTest, ObjectsAreBuiltOnceFromTheirDefinition)
{
    LogCapture log;
    ResourceManager rm(DataPath("kinds.pak").c_str());
    EXPECT_TRUE(log.lines.empty());
    // Asks through findEntry because getSprite would build the object and so spoil the check.
    EXPECT_EQ(rm.findEntry(ResSprite, "knob")->object, nullptr);  // nothing before asked

    Sprite* knob = rm.getSprite("knob");
    ASSERT_NE(knob, nullptr);
    // The same pointer comes back, so callers share one sprite and a change made through one is
    // seen by the others.
    EXPECT_EQ(rm.getSprite("knob"), knob);
    EXPECT_EQ(knob->getTexture(), 0u);  // tiles.png is not there: drawn untextured
    // The script gives the rectangle as 1, 2, 3, 4: width 3 and height 4, starting at x 1.
    EXPECT_FLOAT_EQ(knob->getWidth(), 3);
    EXPECT_FLOAT_EQ(knob->getHeight(), 4);
    EXPECT_FLOAT_EQ(knob->hotX, 5);
    EXPECT_FLOAT_EQ(knob->hotY, 6);
    EXPECT_EQ(knob->blend, BLEND_COLORADD | BLEND_ALPHABLEND);
    EXPECT_EQ(knob->getColor(2), 0xEF123456u);
    EXPECT_FLOAT_EQ(knob->getZ(1), 0.125f);
    EXPECT_TRUE(knob->getFlipX());
    EXPECT_FALSE(knob->getFlipY());
    // Mirrored without a texture: coordinates are pixels, left corner shows x 4.
    EXPECT_FLOAT_EQ(knob->getQuad().v[0].tx, 4);

    Animation* spin = rm.getAnimation("spinBack");
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(rm.getAnimation("spinBack"), spin);
    EXPECT_EQ(spin->getFrames(), 6);
    // The script gives frames per second, the animation seconds per frame: 24.5 becomes about
    // 0.041.
    EXPECT_FLOAT_EQ(spin->getSpeed(), 1 / 24.5f);
    EXPECT_EQ(spin->getMode(), AnimLoop | AnimPingPong | AnimReverse);
    // Six frames in reverse start on the last one, number 5.
    EXPECT_EQ(spin->getFrame(), 5);
    EXPECT_FALSE(spin->isPlaying());
    // Both names exist, but under the other kind. Asking for the wrong kind gives null and not an
    // object of another type.
    EXPECT_EQ(rm.getAnimation("knob"), nullptr);
    EXPECT_EQ(rm.getSprite("spin"), nullptr);
}

TEST_F(ResourceManagerTest, IncludesReadOnceEvenWhenCircular)
{
    ScratchDir dir;
    // The script includes itself by its full path, and the log repeats that path, so the expected
    // line can be put together from it.
    const std::string self = Materialise(dir.path, "self_include.pak");
    {
        LogCapture log;
        ResourceManager rm(self.c_str());
        const std::vector<std::string> want = {self + ", line 1: Script '" + self + "' already has been parsed."};
        EXPECT_EQ(log.lines, want);
        EXPECT_NE(rm.getSprite("one"), nullptr);
        // The record of scripts already read stops the circle during reading and is gone once the
        // constructor is done.
        EXPECT_EQ(rm.firstEntry(ResScript), nullptr);
    }

    const std::string a = Materialise(dir.path, "include_a.pak");
    // The second script has to be on disk before the first is opened, since the manager follows
    // includes while it reads.
    const std::string b = Materialise(dir.path, "include_b.pak");
    LogCapture log;
    ResourceManager rm(a.c_str());
    const std::vector<std::string> want = {
        b + ", line 2: Script '" + a + "' already has been parsed.",
        b + ", line 3: Script '" + dir.path + "/no_such_script.pak' not found.",
    };
    EXPECT_EQ(log.lines, want);
    // The four sprites are spread over both scripts, so each of the two must have been read to its
    // end.
    for (const char* name : {"first", "second", "third", "fourth"}) EXPECT_NE(rm.getSprite(name), nullptr) << name;
    // The included script saw what the including one had defined before it.
    EXPECT_FLOAT_EQ(rm.getSprite("fourth")->getWidth(), 1);
    EXPECT_EQ(rm.firstEntry(ResScript), nullptr);
}

// A chain of includes used to recurse until the stack overflowed; reading
// stops at the depth limit with one message.
TEST_F(ResourceManagerTest, IncludeChainsStopAtTheDepthLimit)
{
    ScratchDir dir;
    // Far beyond the limit, so that a reader without one would really go this deep.
    constexpr int kChain = 20000;
    // Gives the path of script i; used both to write the files and to build the expected message.
    auto name = [&](int i) { return dir.path + "/s" + std::to_string(i) + ".pak"; };
    for (int i = 0; i < kChain; ++i) {
        WriteFileBytes(name(i),
                       "Sprite s" + std::to_string(i) + " { rect = 0,0,1,1 }\nInclude \"" + name(i + 1) + "\"\n");
    }
    LogCapture log;
    ResourceManager rm(name(0).c_str());
    // The script given to the manager counts as the first level. With a limit of 32, s0 to s31 are
    // read and s32 is refused.
    const int depth = ResourceManager::kMaxIncludeDepth;
    for (int i = 0; i < depth; ++i) EXPECT_NE(rm.getSprite(("s" + std::to_string(i)).c_str()), nullptr) << i;
    EXPECT_EQ(rm.getSprite(("s" + std::to_string(depth)).c_str()), nullptr);
    const std::vector<std::string> want = {name(depth - 1) + ", line 2: Script '" + name(depth) +
                                           "' is included too deeply (more than 32 levels); not read."};
    EXPECT_EQ(log.lines, want);
}

// One script reached under many spellings of its path is one script: it used
// to be read again under each, writing a line for every pair (a million lines
// for a thousand spellings). Repeats of one message are cut short.
TEST_F(ResourceManagerTest, AScriptUnderManySpellingsIsReadOnce)
{
    ScratchDir dir;
    const std::string self = dir.path + "/self.pak";
    std::string text = "Sprite one { rect = 0,0,1,1 }\n";
    for (int i = 0; i < 1000; ++i) {
        // Ten segments, each "/" or "./": a thousand different spellings.
        std::string spelling = dir.path;
        // The bits of i choose the segments: i = 0 gives ten plain slashes, i = 5 puts "/." at the
        // first and third place. Ten bits allow 1024 patterns, so all 1000 spellings differ, yet
        // each leads to the same file.
        for (int bit = 0; bit < 10; ++bit) spelling += (i >> bit) & 1 ? "/." : "/";
        text += "Include \"" + spelling + "/self.pak\"\n";
    }
    WriteFileBytes(self, text);
    LogCapture log;
    ResourceManager rm(self.c_str());
    EXPECT_NE(rm.getSprite("one"), nullptr);
    // The allowed repeats plus one closing notice. This has to be an ASSERT, because the loop
    // below indexes the lines.
    ASSERT_EQ(log.lines.size(), size_t(ScriptParser::kRepeatedMessages + 1));
    for (int i = 0; i < ScriptParser::kRepeatedMessages; ++i)
        EXPECT_NE(log.lines[i].find("' already has been parsed."), std::string::npos) << log.lines[i];
    EXPECT_EQ(log.lines.back(), self + ", line " + std::to_string(ScriptParser::kRepeatedMessages + 2) +
                                    ": more messages like \"Script '...' already has been parsed.\" are not logged");
}

// Each kind of message is logged a few times per script; other kinds still
// are.
TEST_F(ResourceManagerTest, RepeatedMessagesAreCutShortPerKind)
{
    ScratchDir dir;
    const std::string path = dir.path + "/noisy.pak";
    std::string text;
    for (int i = 0; i < 100; ++i) text += "Sprite s { }\n";
    text += "Sprite t { bogus = 1 }\n";
    WriteFileBytes(path, text);
    LogCapture log;
    ResourceManager rm(path.c_str());
    // Three duplicates are logged in full and the fourth turns into the notice. The notice shows
    // '...' in place of the name because it stands for all messages of that kind, whatever they
    // quote.
    const std::vector<std::string> want = {
        path + ", line 2: Resource 's' of the same type already has been defined.",
        path + ", line 3: Resource 's' of the same type already has been defined.",
        path + ", line 4: Resource 's' of the same type already has been defined.",
        path +
            ", line 5: more messages like \"Resource '...' of the same type already has been defined.\" are "
            "not logged",
        path + ", line 101: Unsupported resource parameter 'bogus'.",
    };
    EXPECT_EQ(log.lines, want);
    EXPECT_NE(rm.getSprite("s"), nullptr);
}

TEST_F(ResourceManagerTest, MissingScriptLogsOneLineAndAnswersNothing)
{
    const std::string path = DataPath("absent.pak");
    // Taken before the manager exists. The manager holds one engine reference even when its script
    // is missing, and gives it back in its destructor, which is why the block below closes before
    // the last check.
    const int refs = hgetest::ReferenceCount();
    LogCapture log;
    {
        ResourceManager rm(path.c_str());
        EXPECT_EQ(hgetest::ReferenceCount(), refs + 1);
        // No place stands in front, because no script was being read when the file was not found.
        const std::vector<std::string> want = {"Script '" + path + "' not found."};
        EXPECT_EQ(log.lines, want);
        // Goes through all kinds, so an entry left behind for the failed script itself would be
        // found too.
        for (int kind = 0; kind < ResKindCount; ++kind)
            EXPECT_EQ(rm.firstEntry(static_cast<ResourceKind>(kind)), nullptr) << kind;
        EXPECT_EQ(rm.getAnimation("anything"), nullptr);
        EXPECT_EQ(rm.getSprite("anything"), nullptr);
    }
    EXPECT_EQ(hgetest::ReferenceCount(), refs);
}

TEST_F(ResourceManagerTest, OverLongTextsAreCut)
{
    ResourceManager rm(DataPath("long_names.pak").c_str());
    // Texts are kept up to 127 characters, so the cut name is the one to ask for.
    const std::string name(127, 'n');
    const ResourceEntry& e = Entry(rm, ResSprite, name.c_str());
    EXPECT_EQ(std::string(e.texture), std::string(127, 't'));
    // The name asked for is not cut before comparing: 200 characters do not match the stored 127.
    EXPECT_EQ(rm.getSprite(std::string(200, 'n').c_str()), nullptr);
    EXPECT_NE(rm.getSprite(name.c_str()), nullptr);
    // The rest of an over-long text is used up along with it, so the next definition is read
    // normally.
    ExpectRect(Entry(rm, ResSprite, "after"), 0, 0, 2, 2);
}

TEST_F(ResourceManagerTest, TexturesByResourceOrFileNameAndRetriedAfterFailure)
{
    ScratchDir dir;
    // The script names one picture in the scratch folder, which this test creates halfway through,
    // and one in the test data.
    const std::string script = Materialise(dir.path, "textures.pak");
    const std::string tile = DataPath("tile.png");
    ResourceManager rm(script.c_str());

    // A Texture resource whose file is missing: none, and nothing cached.
    EXPECT_EQ(rm.getTexture("later"), 0u);
    // A sprite is still made when its texture cannot be loaded; it just has texture 0.
    Sprite* waiting = rm.getSprite("waiting");
    ASSERT_NE(waiting, nullptr);
    EXPECT_EQ(waiting->getTexture(), 0u);
    // Only now does the picture exist. The failed request before must not have been remembered, or
    // the next one would go on answering 0.
    WriteFileBytes(dir.path + "/later.png", ReadFileBytes(tile));
    const HTEXTURE later = rm.getTexture("later");
    EXPECT_NE(later, 0u);  // tried again
    EXPECT_EQ(rm.getTexture("later"), later);
    // With true the call gives the width of the image, 48, and not that of the padded texture, 64.
    EXPECT_EQ(engine->Texture_GetWidth(later, true), 48);

    // An image file named directly is loaded once and recorded under its name.
    const HTEXTURE direct = rm.getTexture(tile.c_str(), 7);
    // The 7 is the group for the entry made by this load.
    ASSERT_NE(direct, 0u);
    EXPECT_EQ(rm.getTexture(tile.c_str()), direct);
    const ResourceEntry& recorded = Entry(rm, ResTexture, tile.c_str());
    EXPECT_STREQ(recorded.filename, tile.c_str());
    // The second request gave no group and was answered from the entry, so the 7 from the first
    // one stays.
    EXPECT_EQ(recorded.group, 7);
    EXPECT_FALSE(recorded.mipmap);

    // Sprites naming the file share that texture.
    Sprite* sprite = rm.getSprite("direct");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getTexture(), direct);
    // The coordinates are divided by the texture's width: pixels 16 and 32 of 64 give 0.25 and
    // 0.5. Dividing by the image's 48 would give a third and two thirds.
    EXPECT_FLOAT_EQ(sprite->getQuad().v[0].tx, 16.0f / 64);  // 48 wide in a 64-wide texture
    EXPECT_FLOAT_EQ(sprite->getQuad().v[1].tx, 32.0f / 64);

    // A failed direct load records nothing.
    const std::string absent = dir.path + "/absent.png";
    EXPECT_EQ(rm.getTexture(absent.c_str()), 0u);
    // Without an entry a later request tries the file again instead of finding a failed one.
    EXPECT_EQ(rm.findEntry(ResTexture, absent.c_str()), nullptr);

    // The animation's frames wrap at the image's 48 pixels, not the texture's 64.
    // Reversed, it starts on frame 3, the first one past the image's edge.
    Animation* strip = rm.getAnimation("strip");
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->getTexture(), direct);
    // Frames are 16 wide, so three fit in 48 pixels and frame 3 starts the second row at x 0.
    // Wrapping at 64 would leave it on the first row at x 48.
    EXPECT_EQ(strip->getFrame(), 3);
    EXPECT_FLOAT_EQ(strip->getQuad().v[0].tx, 0);
    EXPECT_FLOAT_EQ(strip->getQuad().v[0].ty, 1);
    // Four frames, so number 5 wraps round to 1, back on the first row at x 16.
    strip->setFrame(5);  // frame 1
    EXPECT_FLOAT_EQ(strip->getQuad().v[0].tx, 16.0f / 64);
    EXPECT_FLOAT_EQ(strip->getQuad().v[0].ty, 0);
}

TEST_F(ResourceManagerTest, RawResourcesHandTheFileBytesOnce)
{
    ScratchDir dir;
    ResourceManager rm(Materialise(dir.path, "textures.pak").c_str());
    const void* bytes = rm.getResource("picture");
    ASSERT_NE(bytes, nullptr);
    // These four bytes open every PNG file, so the pointer leads to the raw file and not to
    // decoded pixels.
    EXPECT_EQ(std::string(static_cast<const char*>(bytes), 4), "\x89PNG");
    // The same pointer again: the bytes are loaded once and stay with the manager, so the caller
    // must not free them.
    EXPECT_EQ(rm.getResource("picture"), bytes);
    EXPECT_EQ(rm.getResource("gone"), nullptr);
    EXPECT_EQ(rm.getResource("strip"), nullptr);  // an Animation, not a Resource
}

// A number the renderer cannot take (nan, inf, beyond float) reads as 0;
// a count beyond int is held at its end.
TEST_F(ResourceManagerTest, NumbersThatAreNotFiniteReadAsZero)
{
    ResourceManager rm(DataPath("not_finite.pak").c_str());
    // Only the number that is not finite turns into 0. Its neighbours keep their values, here the
    // width 243.
    ExpectRect(Entry(rm, ResSprite, "nan_rect"), 0, 0, 243, 0);
    const ResourceEntry& hot = Entry(rm, ResSprite, "inf_hotspot");
    EXPECT_FLOAT_EQ(hot.hotX, 0);
    EXPECT_FLOAT_EQ(hot.hotY, 5);
    const ResourceEntry& beyond = Entry(rm, ResAnimation, "beyond_float");
    ExpectRect(beyond, 0, 0, 0, 5);
    // The largest 32-bit int. Unlike the zeros, this limit is applied without a message, as the
    // three lines listed for not_finite.pak show.
    EXPECT_EQ(beyond.frames, 2147483647);
}

// Names are found by index, whatever their number; the list keeps the
// newest first; past kMaxDefinitions the rest of the script is reported
// once and not read.
TEST_F(ResourceManagerTest, DefinitionsAreIndexedAndCapped)
{
    ScratchDir dir;
    // Ten more than fit, so that one message for all of them can be told from one for each.
    const int defined = ResourceManager::kMaxDefinitions + 10;
    std::string text;
    // The x of the rectangle repeats the number in the name, so a lookup that returned the wrong
    // sprite would show.
    for (int i = 0; i < defined; ++i)
        text += "Sprite s" + std::to_string(i) + " { rect = " + std::to_string(i) + ",0,1,1 }\n";
    const std::string path = dir.path + "/many.pak";
    WriteFileBytes(path, text);
    LogCapture log;
    ResourceManager rm(path.c_str());
    // Numbers start at 0, so with room for 4096 the last sprite kept is s4095.
    const int last = ResourceManager::kMaxDefinitions - 1;
    ExpectRect(Entry(rm, ResSprite, "s0"), 0, 0, 1, 1);
    ExpectRect(Entry(rm, ResSprite, ("s" + std::to_string(last)).c_str()), float(last), 0, 1, 1);
    EXPECT_EQ(rm.findEntry(ResSprite, ("s" + std::to_string(last + 1)).c_str()), nullptr);
    EXPECT_EQ(rm.findEntry(ResAnimation, "s0"), nullptr) << "kinds keep separate names";
    // The newest comes first, so the walk must give s4095 down to s0 without a gap. The count
    // afterwards catches a list that ends early.
    int listed = 0, expected = last;
    for (const ResourceEntry* e = rm.firstEntry(ResSprite); e; e = e->next, --expected, ++listed)
        ASSERT_EQ(std::string(e->name), "s" + std::to_string(expected));
    EXPECT_EQ(listed, ResourceManager::kMaxDefinitions);
    const std::vector<std::string> want = {path + ", line " + std::to_string(last + 2) +
                                           ": More than 4096 definitions; 'Sprite' and the rest are not read."};
    EXPECT_EQ(log.lines, want);
}
