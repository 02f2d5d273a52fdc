// Every way a head can be unusable is refused with a message that says
// which, never a crash: damaged files (as bytes) and measured sets that read
// but are no head to listen through (made up in memory).

#include "HeadLoad.h"
#include "KemarFile.h"
#include "SofaBytes.h"
#include "SyntheticHead.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

using namespace orvane::heads;
using namespace orvane::heads::testing;

namespace
{
struct DamagedSet
{
    const char* name;
    std::function<void(MeasuredHead&)> damage;
    const char* message; // a part of the message the listener reads
};

void dropDirections(MeasuredHead& head, const std::function<bool(const MeasuredDirection&)>& drop)
{
    MeasuredHead kept = head;
    kept.directions.clear();
    kept.responses.clear();
    kept.delays.clear();
    for (int d = 0; d < head.directionCount(); ++d)
    {
        if (drop(head.directions[static_cast<std::size_t>(d)]))
            continue;
        kept.directions.push_back(head.directions[static_cast<std::size_t>(d)]);
        for (int ear : { leftEar, rightEar })
        {
            kept.responses.insert(kept.responses.end(), head.response(d, ear), head.response(d, ear) + head.length);
            kept.delays.push_back(head.delay(d, ear));
        }
    }
    head = kept;
}

const float nan = std::numeric_limits<float>::quiet_NaN();
const float infinity = std::numeric_limits<float>::infinity();

const DamagedSet damagedSets[] {
    { "ThreeReceivers", [](MeasuredHead& h) { h.receivers = 3; }, "has 3 receivers; a head has exactly two" },
    { "OneReceiver", [](MeasuredHead& h) { h.receivers = 1; }, "has 1 receivers; a head has exactly two" },
    { "TwoEmitters", [](MeasuredHead& h) { h.emitters = 2; }, "has 2 emitters" },
    { "TransferFunctions", [](MeasuredHead& h) { h.dataType = "TF"; }, "holds TF data, not impulse responses (FIR)" },
    { "NaNSample", [](MeasuredHead& h) { h.responses[700] = nan; }, "not numbers (NaN or infinite) in measurement 6" },
    { "InfiniteDelay", [](MeasuredHead& h) { h.delays[5] = infinity; }, "not numbers (NaN or infinite) in measurement 3" },
    { "NaNDirection", [](MeasuredHead& h) { h.directions[0].elevation = nan; }, "in measurement 1" },
    { "SilentEar", [](MeasuredHead& h) { std::fill_n(h.responses.begin() + 3 * syntheticLength, syntheticLength, 0.0f); },
      "measurement 2 is silent in the right ear" },
    { "BeyondTheZenith", [](MeasuredHead& h) { h.directions[4].elevation = 95.0; }, "elevation 95\u00b0) in measurement 5" },
    { "RateTooLow", [](MeasuredHead& h) { h.sampleRate = 4000.0; }, "4000 Hz, is outside the 8 kHz to 384 kHz" },
    { "RateTooHigh", [](MeasuredHead& h) { h.sampleRate = 768000.0; }, "768000 Hz, is outside" },
    { "RateNaN", [](MeasuredHead& h) { h.sampleRate = nan; }, "is outside the 8 kHz to 384 kHz" },
    { "EmptyResponses", [](MeasuredHead& h) { h.length = 0; }, "responses are empty" },
    { "EndlessResponses", [](MeasuredHead& h) { h.length = 100000; }, "100000 samples long; a head's are at most 32768" },
    { "FewerSamplesThanDirections", [](MeasuredHead& h) { h.responses.resize(h.responses.size() - 1); },
      "holds fewer samples than its measurements need" },
    { "TooManyDirections", [](MeasuredHead& h) { h.directions.resize(20000); }, "has 20000 measured directions; at most 16384" },
    { "NoMeasurements", [](MeasuredHead& h) { dropDirections(h, [](const auto&) { return true; }); },
      "holds no measurements" },
    { "EarLevelOnly", [](MeasuredHead& h) { dropDirections(h, [](const auto& d) { return d.elevation > 10.0; }); },
      "no measurement within 30\u00b0 of the Ltf speaker (the nearest is 45\u00b0 away)" },
    { "NothingBehindAbove",
      [](MeasuredHead& h) {
          dropDirections(h, [](const auto& d) { return d.elevation > 10.0 && std::abs(d.azimuth) > 90.0; });
      },
      "no measurement within 30\u00b0 of the Ltr speaker" },
    // The ears swapped on the left side only: both sides lead with one ear.
    { "EarsCrossedOnOneSide",
      [](MeasuredHead& h) {
          for (int d = 0; d < h.directionCount(); ++d)
              if (h.directions[(std::size_t) d].azimuth < 0.0)
                  std::swap_ranges(h.responses.begin() + d * 2 * h.length,
                                   h.responses.begin() + (d * 2 + 1) * h.length,
                                   h.responses.begin() + (d * 2 + 1) * h.length);
      },
      "the ear on the other side." },
    // Delays no head has (5 ms is 240 samples at 48 kHz): each on its own,
    // and both ears of one measurement together, which the check of the
    // ears' order does not see.
    { "NegativeDelay", [](MeasuredHead& h) { h.delays[5] = -5.0f; },
      "has a negative delay (-5 samples) in the right ear of measurement 3." },
    { "LateDelay", [](MeasuredHead& h) { h.delays[4] = 1e7f; },
      "has a delay of 1e+07 samples (2.08e+05 ms) in the left ear of measurement 3; a head's are at most 5 ms (240 "
      "samples)." },
    { "BeyondWhatAnIntHolds", [](MeasuredHead& h) { h.delays[4] = 3e9f; }, "a delay of 3e+09 samples" },
    { "BothEarsLate", [](MeasuredHead& h) { h.delays[8] = h.delays[9] = 241.0f; },
      "a delay of 241 samples (5.02 ms) in the left ear of measurement 5" },
    // Each delay within bounds, but the directions around straight ahead
    // start late at both ears: the front speakers' responses would come
    // after the others' by more than a head's do.
    { "FrontStartsLate",
      [](MeasuredHead& h) {
          for (int d = 0; d < h.directionCount(); ++d)
              if (std::abs(h.directions[(std::size_t) d].azimuth) <= 45.0)
                  h.delays[(std::size_t) d * 2] = h.delays[(std::size_t) d * 2 + 1] = 240.0f;
      },
      "does not hear like a head: its responses start up to 5." },
    // The same clicks at four times the rate: a head a quarter the size.
    { "HeadTooSmall", [](MeasuredHead& h) { h.sampleRate = 4.0 * syntheticRate; },
      "reaches the far ear 0.16 ms after the near one, where a head's ears are 0.3 to 1 ms apart" },
};

void PrintTo(const DamagedSet& s, std::ostream* out)
{
    *out << s.name;
}

class DamagedSetTest : public ::testing::TestWithParam<DamagedSet>
{
};

TEST_P(DamagedSetTest, IsRefusedSayingWhy)
{
    auto head = syntheticHead();
    GetParam().damage(head);
    const auto load = designHead(head);
    EXPECT_FALSE(load.ok);
    EXPECT_NE(load.message.find(GetParam().message), std::string::npos) << load.message;
    EXPECT_EQ(load.message.rfind("made-up.sofa", 0), 0u) << load.message;
}

INSTANTIATE_TEST_SUITE_P(Heads, DamagedSetTest, ::testing::ValuesIn(damagedSets),
                         [](const auto& named) { return std::string(named.param.name); });

struct DamagedFile
{
    const char* name;
    std::function<std::vector<unsigned char>()> bytes;
    const char* message;
};

std::vector<unsigned char> kemarCutAt(std::size_t size)
{
    const auto& k = kemarBytes();
    return { k.begin(), k.begin() + static_cast<long>(std::min(size, k.size())) };
}

std::vector<unsigned char> randomBytes(std::size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<unsigned char> b(size);
    for (auto& v : b)
        v = static_cast<unsigned char>(random());
    return b;
}

// A copy cut short whose superblock says it ends where it is cut: what the
// container says gives it away no more, and libmysofa reads it (its reader
// of files in memory copied a negative length here, found by the heads'
// fuzzer).
std::vector<unsigned char> kemarCutAndMended(std::size_t size)
{
    auto b = kemarCutAt(size);
    for (int i = 0; i < 8; ++i)
        b[40 + static_cast<std::size_t>(i)] = static_cast<unsigned char>(size >> (8 * i));
    return b;
}

// The real file's container with random bytes after its superblock: a SOFA
// file in name only.
std::vector<unsigned char> kemarSuperblockThenNoise()
{
    auto b = randomBytes(kemarBytes().size(), 7);
    std::copy_n(kemarBytes().begin(), 96, b.begin());
    return b;
}

const DamagedFile damagedFiles[] {
    { "Empty", [] { return std::vector<unsigned char>(); }, "is not a SOFA file." },
    { "Text", [] { const std::string t = "SOFA? no, a shopping list"; return std::vector<unsigned char>(t.begin(), t.end()); },
      "is not a SOFA file." },
    { "RandomBytes", [] { return randomBytes(100000, 1); }, "is not a SOFA file." },
    { "SignatureOnly", [] { return kemarCutAt(8); }, "is cut short: it ends inside its header." },
    { "FirstKilobyte", [] { return kemarCutAt(1024); }, "is cut short: it holds 1024 of its 1173158 bytes." },
    { "Half", [] { return kemarCutAt(kemarBytes().size() / 2); }, "is cut short: it holds 586579 of its" },
    { "AllButTheLastByte", [] { return kemarCutAt(kemarBytes().size() - 1); }, "is cut short" },
    { "CutAndMended", [] { return kemarCutAndMended(65536); }, "is not a SOFA file of a head's responses that can be read." },
    { "SuperblockThenNoise", kemarSuperblockThenNoise, "is not a SOFA file of a head's responses that can be read." },
};

void PrintTo(const DamagedFile& f, std::ostream* out)
{
    *out << f.name;
}

class DamagedFileTest : public ::testing::TestWithParam<DamagedFile>
{
};

TEST_P(DamagedFileTest, IsRefusedSayingWhy)
{
    const auto bytes = GetParam().bytes();
    const auto load = loadSofaBytes(bytes.data(), bytes.size(), "damaged.sofa");
    EXPECT_FALSE(load.ok);
    EXPECT_NE(load.message.find(GetParam().message), std::string::npos) << load.message;
    EXPECT_EQ(load.message.rfind("damaged.sofa", 0), 0u) << load.message;
}

INSTANTIATE_TEST_SUITE_P(Heads, DamagedFileTest, ::testing::ValuesIn(damagedFiles),
                         [](const auto& named) { return std::string(named.param.name); });

TEST(HeadFiles, AMissingFileOrAFolderCannotBeRead)
{
    EXPECT_EQ(loadSofaHead("/nonexistent/folder/my-head.sofa").message, "my-head.sofa cannot be read.");
    // A folder opens as a file would, but has no length to read.
    const auto folder = ::testing::TempDir() + "orvane-folder.sofa";
    mkdir(folder.c_str(), 0700);
    EXPECT_EQ(loadSofaHead(folder).message, "orvane-folder.sofa cannot be read.");
    rmdir(folder.c_str());
}
} // namespace
