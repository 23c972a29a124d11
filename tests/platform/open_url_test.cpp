// Opening the More button's page: which addresses are refused before any
// program runs, what the player is told when no opener is installed, and the
// desktop's opener (a stand-in xdg-open on PATH) given the address, its
// failure reported once it has ended.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/system.h"
#include "support/scratch_files.h"

namespace {

class OpenUrlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir =
            std::filesystem::temp_directory_path() / ("open-url-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
        const char* path = std::getenv("PATH");
        oldPath = path ? path : "";
    }
    void TearDown() override
    {
        ::setenv("PATH", oldPath.c_str(), 1);
        std::string why;
        // Takes failures until none is left, so one that a test did not collect is not handed to
        // the next test.
        while (TakeOpenerFailure(why)) {
        }
        std::filesystem::remove_all(dir);
    }
    // A stand-in opener that writes its argument beside itself and ends with
    // `code`, alone on PATH.
    void FakeOpener(int code)
    {
        // printf '%s' adds no newline, so asked holds exactly the argument, and > empties the file
        // first, so a second run replaces the text of the first.
        const std::string script = WriteScratchFile(dir.string(), "xdg-open",
                                                    "#!/bin/sh\nprintf '%s' \"$1\" > \"" + (dir / "asked").string() +
                                                        "\"\nexit " + std::to_string(code) + "\n");
        ::chmod(script.c_str(), 0755);
        ::setenv("PATH", (dir.string() + ":/usr/bin:/bin").c_str(), 1);
    }
    // The opener's failure, waited for (it runs beside the caller).
    bool FailureWithin(std::string& why)
    {
        // 1000 tries 10 ms apart give a slow opener about ten seconds; a failure that comes sooner
        // ends the wait.
        for (int i = 0; i < 1000; ++i) {
            if (TakeOpenerFailure(why)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    std::filesystem::path dir;
    std::string oldPath;
};

TEST_F(OpenUrlTest, RefusesWhatIsNeitherAWebPageNorAnHtmlPage)
{
    FakeOpener(0);
    // The fourth address starts below /usr/share and ends in .html, yet its .. steps lead to
    // /etc/x.html, so neither its start nor its ending is enough to let it through.
    const struct {
        const char* url;
        const char* said;
    } cases[] = {
        {"", "No address is set"},
        {"javascript:alert(1)", "neither a web page nor an HTML page"},
        {"file:///etc/passwd", "neither a web page nor an HTML page"},
        {"file:///usr/share/../../etc/x.html", "neither a web page nor an HTML page"},
        {"/usr/share/doc/x.html", "neither a web page nor an HTML page"},
        {"ftp://example.org/", "neither a web page nor an HTML page"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        std::string why;
        EXPECT_FALSE(OpenUrl(c.url, why));
        EXPECT_NE(why.find(c.said), std::string::npos) << why;
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "asked")) << "no opener ran";
}

TEST_F(OpenUrlTest, SaysSoWhenNoOpenerIsInstalled)
{
    ::setenv("PATH", dir.string().c_str(), 1);
    std::string why;
    EXPECT_FALSE(OpenUrl("https://example.org/", why));
    EXPECT_EQ(why, "No program to open web pages is installed (xdg-open).");
}

TEST_F(OpenUrlTest, HandsTheAddressToTheOpenerAndReportsItsFailure)
{
    FakeOpener(3);
    std::string why;
    // True here means only that the opener was started. Its exit code 3 comes later through
    // FailureWithin, and waiting for that also means asked is written before it is read.
    ASSERT_TRUE(OpenUrl("file:///opt/tavorine/share/manual.html", why)) << why;
    ASSERT_TRUE(FailureWithin(why));
    EXPECT_EQ(why, "No web browser is set up on this desktop.");
    EXPECT_EQ(ReadFileBytes((dir / "asked").string()), "file:///opt/tavorine/share/manual.html");

    FakeOpener(4);
    ASSERT_TRUE(OpenUrl("https://example.org/a b", why));
    ASSERT_TRUE(FailureWithin(why));
    EXPECT_EQ(why, "The desktop's opener failed (xdg-open ended with 4).");
    EXPECT_EQ(ReadFileBytes((dir / "asked").string()), "https://example.org/a b") << "one argument, never a shell";
}

}  // namespace
