#include "RenderTestSupport.h"

#include <csignal>

// What a render that does not finish leaves behind: nothing of its own, and
// every file that was there before as it was.

namespace
{
const char* const keptText = "the take from yesterday";

// A render that lasts minutes, with every kind of output.
std::vector<std::string> longRenderInto(const std::string& topview)
{
    return { "--layout", "7.1.4", "--signal", "noise", "--length", "600", "--tail", "0", "-o", "keep.wav",
             "--echogram", "echo.png", "--topview", topview, "--state-out", "keep.state" };
}
} // namespace

TEST_F(RenderTest, AnInterruptedRenderLeavesNoFileAndKeepsTheOldOnes)
{
    for (const int signal : { SIGINT, SIGTERM, SIGHUP })
    {
        SCOPED_TRACE(signal);
        file("keep.wav").replaceWithText(keptText);
        file("keep.state").replaceWithText(keptText);
        const auto before = listing();
        const auto r = runInterrupted(longRenderInto("top.png"), signal, ".partial");
        EXPECT_EQ(r.exitCode, 128 + signal) << "ended by the signal itself: " << r.err;
        EXPECT_NE(r.err.find("interrupted by SIG"), std::string::npos) << r.err;
        EXPECT_EQ(listing(), before) << "no new file, whole or partial";
        EXPECT_EQ(file("keep.wav").loadFileAsString(), keptText);
        EXPECT_EQ(file("keep.state").loadFileAsString(), keptText);
    }
}

// A picture that cannot be written is found before the render begins, and
// the WAV is not written either; once every output can be, all of them
// replace the old files.
TEST_F(RenderTest, AnOutputThatCannotBeWrittenStopsTheOthers)
{
    file("keep.wav").replaceWithText(keptText);
    const auto before = listing();
    for (const std::string topview : { "/proc/orvane-top.png", "missing/top.png" })
    {
        SCOPED_TRACE(topview);
        const auto r = run({ "--tail", "0", "-o", "keep.wav", "--state-out", "keep.state", "--topview", topview });
        EXPECT_EQ(r.exitCode, topview.rfind("/proc", 0) == 0 ? 1 : 2) << "unwritable: 1; no such folder: 2";
        EXPECT_NE(r.err.find(topview.substr(topview.find('/') + 1)), std::string::npos) << r.err;
        EXPECT_EQ(listing(), before);
        EXPECT_EQ(file("keep.wav").loadFileAsString(), keptText);
    }

    const auto r = run({ "--tail", "0", "-o", "keep.wav", "--state-out", "keep.state", "--topview", "top.png" });
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(readWav(file("keep.wav")).ok);
    EXPECT_EQ(listing(), (juce::StringArray { "keep.state", "keep.wav", "top.png" }));
}
