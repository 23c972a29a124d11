// The engine's generator as bytes: the same bytes as the game's own twister
// in the same state, so saved games and undo carry it either way, and a
// restore gives back the same draws.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/position.h"
#include "engine/hge.h"

namespace {

// Checks that the engine's random generator can be saved and restored as a string of bytes. The
// fixture gives each test its own engine and releases it afterwards. Every test seeds first,
// because the expected bytes and draws depend on starting from a known state.
class RandomStateTest : public ::testing::Test {
protected:
    void SetUp() override { engine = hgeCreate(HGE_VERSION); }
    void TearDown() override { engine->Release(); }
    std::vector<int> Draws(int n)
    {
        std::vector<int> out;
        for (int i = 0; i < n; ++i) out.push_back(engine->Random_Int(1, 7));
        return out;
    }
    HGE* engine = nullptr;
};

TEST_F(RandomStateTest, BytesAreTheTwistersOwnState)
{
    engine->Random_Seed(7341);
    GameRandom twister;
    twister.Seed(7341);
    // 700 draws go past the 624 words of a twister's state, so the two are also compared after the
    // first block is used up.
    for (int i = 0; i < 700; ++i) ASSERT_EQ(engine->Random_Int(0, 99), twister.Int(0, 99)) << i;
    const GameRandom::StateBytes expected = twister.State();
    EXPECT_EQ(engine->Random_GetState(), std::string(expected.begin(), expected.end()));
}

TEST_F(RandomStateTest, RestoreGivesTheSameDrawsAgain)
{
    engine->Random_Seed(99);
    Draws(1000);
    const std::string kept = engine->Random_GetState();
    const std::vector<int> first = Draws(50);
    // Moves the generator away from the kept state, so equal draws can only come from the restore.
    engine->Random_Seed(5);
    ASSERT_TRUE(engine->Random_SetState(kept));
    EXPECT_EQ(Draws(50), first);
}

TEST_F(RandomStateTest, BytesThatAreNoStateAreRefused)
{
    engine->Random_Seed(3);
    const std::string good = engine->Random_GetState();
    std::string pastTheEnd = good;
    // The position sits in the last four bytes, low byte first: 0x71 + 2 * 256 = 625.
    pastTheEnd[good.size() - 4] = static_cast<char>(0x71);  // position 625
    pastTheEnd[good.size() - 3] = 2;
    const std::string refused[] = {std::string(), good.substr(1), std::string(good.size(), '\0'), pastTheEnd};
    const std::vector<int> next = Draws(5);
    for (const std::string& bytes : refused) {
        engine->Random_Seed(3);
        EXPECT_FALSE(engine->Random_SetState(bytes)) << bytes.size();
        EXPECT_EQ(Draws(5), next) << "a refused state changes nothing";
    }
}

}  // namespace
