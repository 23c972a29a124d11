#include "engine/decode_ahead.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine_fixture.h"

namespace {

using engine::DecodeAhead;
using engine::DecodedPicture;
using engine::DecodeWhole;

class DecodeAheadTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG, 0); }

    // A PNG of w x h texels in a pattern of its own (`seed`), with alpha
    // below one in a corner when `clear` is set.
    std::string Png(int w, int h, uint32_t seed, bool clear)
    {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                static_cast<Uint32*>(s->pixels)[y * (s->pitch / 4) + x] =
                    (clear && x == 0 && y == 0 ? 0x40000000u : 0xFF000000u) |
                    ((uint32_t(x * 7 + y * 13) * 2654435761u + seed) & 0xFFFFFFu);
        const std::string path = dir_.file("p.png");
        EXPECT_EQ(IMG_SavePNG(s, path.c_str()), 0) << SDL_GetError();
        SDL_FreeSurface(s);
        return ReadFile(path);
    }

    static bool SamePixels(SDL_Surface* a, SDL_Surface* b)
    {
        if (!a || !b || a->w != b->w || a->h != b->h) return false;
        for (int y = 0; y < a->h; ++y)
            if (std::memcmp(static_cast<char*>(a->pixels) + y * a->pitch, static_cast<char*>(b->pixels) + y * b->pitch,
                            size_t(a->w) * 4) != 0)
                return false;
        return true;
    }

    TempDir dir_;
    engine::Worker worker_;  // outlives every DecodeAhead of a test
};

// Whether the thread had begun a picture, was decoding it or was done with
// it when it was taken, it comes out as decoding it here gives it.
TEST_F(DecodeAheadTest, TakingGivesWhatDecodingHereGives)
{
    struct Picture {
        std::string bytes;
        int key;
    };
    std::vector<Picture> pictures;
    for (int i = 0; i < 8; ++i) pictures.push_back({Png(40 + 60 * i, 30 + 40 * i, uint32_t(i) * 977u, i % 2 == 1), i});
    DecodeAhead ahead(worker_);
    std::vector<DecodeAhead::Job> jobs;
    for (const Picture& p : pictures) jobs.push_back({&p.key, p.bytes.data(), p.bytes.size()});
    ahead.add(jobs);
    // The smallest first: the thread starts with the largest, so some are
    // waited for before it begins them, some while it decodes them.
    for (const Picture& p : pictures) {
        SCOPED_TRACE(p.key);
        DecodedPicture got;
        ASSERT_TRUE(ahead.take(&p.key, got));
        DecodedPicture here = DecodeWhole(p.bytes.data(), p.bytes.size());
        EXPECT_TRUE(SamePixels(got.surface, here.surface));
        EXPECT_EQ(got.opaque, here.opaque);
        EXPECT_EQ(got.opaque, p.key % 2 == 0);
        SDL_FreeSurface(got.surface);
        SDL_FreeSurface(here.surface);
        DecodedPicture again;
        EXPECT_FALSE(ahead.take(&p.key, again)) << "taken twice";
    }
    EXPECT_FALSE(ahead.busy());
    int unknown = 0;
    DecodedPicture none;
    EXPECT_FALSE(ahead.take(&unknown, none));
}

// A picture that does not decode comes back without texels and with the
// reason, as decoding it here would say.
TEST_F(DecodeAheadTest, PictureThatDoesNotDecodeSaysWhy)
{
    const std::string good = Png(16, 16, 1, false);
    const std::string cut = good.substr(0, good.size() / 2);
    DecodeAhead ahead(worker_);
    int key = 0;
    ahead.add({{&key, cut.data(), cut.size()}});
    DecodedPicture got;
    ASSERT_TRUE(ahead.take(&key, got));
    EXPECT_EQ(got.surface, nullptr);
    EXPECT_EQ(got.problem, DecodeWhole(cut.data(), cut.size()).problem);
    EXPECT_FALSE(got.problem.empty());
}

// Pictures forgotten or left behind at stop are never read again: their
// files are freed the moment forget() or stop() returns (AddressSanitizer
// sees any later read), and their texels with them (LeakSanitizer).
TEST_F(DecodeAheadTest, ForgottenAndStoppedPicturesAreLetGo)
{
    for (int round = 0; round < 4; ++round) {
        std::vector<std::unique_ptr<std::string>> files;
        std::vector<DecodeAhead::Job> jobs;
        static int keys[12];
        for (int i = 0; i < 12; ++i) {
            files.push_back(std::make_unique<std::string>(Png(200 + 10 * i, 150, uint32_t(i + round), false)));
            jobs.push_back({&keys[i], files.back()->data(), files.back()->size()});
        }
        DecodeAhead ahead(worker_);
        ahead.add(jobs);
        // Forgotten whatever the thread is doing with them, in turn from
        // the largest: the one it decodes first, then the others.
        for (int i = 11; i >= 6; --i) {
            ahead.forget(&keys[i]);
            files[size_t(i)].reset();
        }
        if (round % 2 == 0) {
            ahead.stop();
            files.clear();
            DecodedPicture none;
            EXPECT_FALSE(ahead.take(&keys[0], none));
        }
        // Otherwise the rest go with `ahead`, before their files.
    }
}

// The thread ends when it runs out of pictures; more pictures later start
// another.
TEST_F(DecodeAheadTest, PicturesHandedOverLaterAreDecodedToo)
{
    const std::string first = Png(64, 64, 5, false), second = Png(32, 48, 6, true);
    DecodeAhead ahead(worker_);
    int a = 0, b = 0;
    ahead.add({{&a, first.data(), first.size()}});
    DecodedPicture got;
    ASSERT_TRUE(ahead.take(&a, got));
    ASSERT_NE(got.surface, nullptr);
    EXPECT_EQ(got.surface->w, 64);
    SDL_FreeSurface(got.surface);
    ahead.add({{&b, second.data(), second.size()}});
    ASSERT_TRUE(ahead.take(&b, got));
    ASSERT_NE(got.surface, nullptr);
    EXPECT_EQ(got.surface->h, 48);
    EXPECT_FALSE(got.opaque);
    SDL_FreeSurface(got.surface);
}

}  // namespace
