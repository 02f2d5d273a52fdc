// Projects whose head is damaged (a state written by hand, or edited, or
// saved by a version that checked less), opened through the bundle: each
// opens on the built-in head with its parameters, whether the host opens it
// before it prepares the plug-in or while it plays, and costs the memory and
// time a sound one does. The damages are those a hand can make: delays past
// what an int holds, of gigabytes or seconds of history, or early; lengths
// that do not match the responses; sizes a decoder would allocate first.
#include "HostFixture.h"

#include "../support/BuiltInSetCopy.h"
#include "../support/ComponentState.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace
{
constexpr double headTestRate = 48000.0;
constexpr int headTestBlock = 512;

// Floats as a state holds them: the framework's base64 of their
// little-endian bytes.
juce::String stateFloats(const std::vector<float>& values)
{
    juce::MemoryBlock bytes;
    for (float v : values)
    {
        std::uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        const auto little = juce::ByteOrder::swapIfBigEndian(bits);
        bytes.append(&little, sizeof little);
    }
    return bytes.toBase64Encoding();
}

// The built-in set measured at 48 kHz with its ears swapped, as a state
// holds a loaded head: its right ear hears what the built-in left ear does.
juce::XmlElement swappedHeadElement(float addedToEveryOtherDelay = 0.0f)
{
    auto set = orvane::testing::builtInSetCopy(true, headTestRate);
    for (std::size_t i = 1; i < set.delays.size(); i += 2)
        set.delays[i] += addedToEveryOtherDelay;
    juce::XmlElement head("HEAD");
    head.setAttribute("name", "Swapped KEMAR");
    head.setAttribute("rate", set.sampleRate);
    head.setAttribute("length", set.length);
    head.setAttribute("taps", stateFloats(set.taps));
    head.setAttribute("delays", stateFloats(set.delays));
    return head;
}

// `hostForm` with `head` (null: none) as the plug-in's HEAD child.
juce::MemoryBlock withHead(const juce::MemoryBlock& hostForm, const juce::XmlElement* head)
{
    return withPluginXmlEdited(hostForm, [head](juce::XmlElement& xml) {
        xml.deleteAllChildElementsWithTagName("HEAD");
        if (head != nullptr)
            xml.addChildElement(new juce::XmlElement(*head));
    });
}

// The process's resident memory in MB: now, and at its peak since the peak
// was last reset.
double statusMegabytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field, 0) == 0)
            return std::stod(line.substr(std::strlen(field))) / 1024.0;
    return 0.0;
}

void resetPeakMemory()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

struct Opened
{
    juce::AudioBuffer<float> out;
    double addedPeakMegabytes = 0.0;
    double seconds = 0.0;
    juce::String output, tapTime; // as the instance has them once opened
};

juce::String textOf(juce::AudioPluginInstance& plugin, const juce::String& name)
{
    for (auto* p : plugin.getParameters())
        if (p->getName(64) == name)
            return p->getCurrentValueAsText();
    return {};
}

// A fresh instance on a stereo track given `state` before it is prepared or
// once it plays, then a second of a tone: what came out, and
// what the open and that second added to the process's peak memory and took.
Opened openAndPlay(const juce::File& bundle, const juce::MemoryBlock& state, bool whilePlaying)
{
    juce::String error;
    auto plugin = orvane::host::loadBundle(bundle, headTestRate, headTestBlock, error);
    Opened opened;
    if (plugin == nullptr || ! orvane::host::setLayout(*plugin, "stereo"))
    {
        ADD_FAILURE() << "the bundle does not load on a stereo track: " << error;
        return opened;
    }
    // A steady 3.8 kHz tone on the left input: the far ear hears a quarter
    // of the near one's energy through the built-in head.
    juce::AudioBuffer<float> input(2, (int) headTestRate);
    input.clear();
    for (int i = 0; i < input.getNumSamples(); ++i)
        input.setSample(0, i, 0.5f * std::sin(0.5f * (float) i));
    resetPeakMemory();
    const double before = statusMegabytes("VmRSS:");
    const auto start = std::chrono::steady_clock::now();
    if (whilePlaying)
    {
        plugin->prepareToPlay(headTestRate, headTestBlock);
        render(*plugin, juce::AudioBuffer<float>(2, headTestBlock), headTestBlock);
        plugin->setStateInformation(state.getData(), (int) state.getSize());
    }
    else
    {
        plugin->setStateInformation(state.getData(), (int) state.getSize());
        plugin->prepareToPlay(headTestRate, headTestBlock);
    }
    opened.out = render(*plugin, input, headTestBlock);
    opened.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    opened.addedPeakMegabytes = statusMegabytes("VmHWM:") - before;
    opened.output = textOf(*plugin, "Output");
    opened.tapTime = textOf(*plugin, "Tap1 Time");
    plugin->releaseResources();
    return opened;
}

// The energy of each ear over the last half of the second, well after any
// switch of head has faded in.
std::pair<double, double> earEnergies(const juce::AudioBuffer<float>& out)
{
    double left = 0.0, right = 0.0;
    for (int i = out.getNumSamples() / 2; i < out.getNumSamples(); ++i)
    {
        left += out.getSample(0, i) * out.getSample(0, i);
        right += out.getSample(1, i) * out.getSample(1, i);
    }
    return { left, right };
}

struct HeadDamage
{
    const char* name;
    std::function<juce::XmlElement()> head;
};

juce::XmlElement withAttribute(juce::XmlElement head, const char* name, const juce::String& value)
{
    head.setAttribute(name, value);
    return head;
}

// The taps' data under another size than their own.
juce::String declaringSize(const juce::String& base64, const juce::String& size)
{
    return size + "." + base64.fromFirstOccurrenceOf(".", false, false);
}

const HeadDamage headDamages[] {
    { "DelayPastAnInt", [] { return swappedHeadElement(3e9f); } },
    { "DelayOfGigabytes", [] { return swappedHeadElement(1e9f); } },
    { "DelayOfSeconds", [] { return swappedHeadElement(1e7f); } },
    { "DelayEarly", [] { return swappedHeadElement(-5.0f); } },
    { "LengthPastItsTaps",
      [] { auto h = swappedHeadElement(); return withAttribute(h, "length", juce::String(2 * h.getIntAttribute("length"))); } },
    { "LengthShortOfItsTaps",
      [] { auto h = swappedHeadElement(); return withAttribute(h, "length", juce::String(h.getIntAttribute("length") / 2)); } },
    { "LengthPastAnInt", [] { return withAttribute(swappedHeadElement(), "length", "3e9"); } },
    { "TapsDeclaringANegativeSize",
      [] { auto h = swappedHeadElement(); return withAttribute(h, "taps", declaringSize(h.getStringAttribute("taps"), "-1")); } },
    { "TapsDeclaringGigabytes",
      [] {
          auto h = swappedHeadElement();
          return withAttribute(h, "taps", declaringSize(h.getStringAttribute("taps"), "2000000000"));
      } },
};
} // namespace

TEST_F(HostedPlugin, ADamagedHeadOpensAsTheBuiltInOneInTheMemoryAndTimeASoundOneTakes)
{
    // A project on headphones: one tap on the left, 10 ms late. A block is
    // played so every change has reached the processor before it is saved.
    prepare("stereo", headTestRate, headTestBlock);
    setByText(parameter("Output"), "Headphones");
    setByText(parameter("Mode"), "TAPS");
    setByText(parameter("Dry / Wet"), "100");
    onlyTap1On();
    setByText(parameter("Tap1 Azimuth"), "-90");
    setByText(parameter("Tap1 Elevation"), "0");
    setByText(parameter("Tap1 Time"), "10");
    render(*plugin, juce::AudioBuffer<float>(2, headTestBlock), headTestBlock);
    juce::MemoryBlock project;
    plugin->getStateInformation(project);
    const auto savedTapTime = textOf(*plugin, "Tap1 Time");

    const auto builtIn = openAndPlay(bundle(), withHead(project, nullptr), false);
    const auto [builtInLeft, builtInRight] = earEnergies(builtIn.out);
    ASSERT_GT(builtInLeft, 2.0 * builtInRight) << "the built-in head: the left ear hears the left";

    // A sound head is read and heard (its ears the other way round), and
    // sets the memory and time an open may take.
    const auto soundHead = swappedHeadElement();
    for (bool whilePlaying : { false, true })
    {
        const auto heard = openAndPlay(bundle(), withHead(project, &soundHead), whilePlaying);
        const auto [left, right] = earEnergies(heard.out);
        ASSERT_GT(right, 2.0 * left) << "the head in the state is heard" << (whilePlaying ? ", opened while playing" : "");
    }
    const auto sound = openAndPlay(bundle(), withHead(project, &soundHead), false);
    std::printf("a sound open: %.1f MB at its peak, %.3f s\n", sound.addedPeakMegabytes, sound.seconds);

    for (const auto& damage : headDamages)
        for (bool whilePlaying : { false, true })
        {
            SCOPED_TRACE(std::string(damage.name) + (whilePlaying ? ", opened while playing" : ", opened before playing"));
            const auto head = damage.head();
            const auto opened = openAndPlay(bundle(), withHead(project, &head), whilePlaying);
            EXPECT_EQ(opened.output, "Headphones") << "the parameters are loaded";
            EXPECT_EQ(opened.tapTime, savedTapTime);
            const auto [left, right] = earEnergies(opened.out);
            EXPECT_GT(left, 2.0 * right) << "the built-in head";
            if (! whilePlaying)
            {
                float largest = 0.0f;
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < opened.out.getNumSamples(); ++i)
                        largest = std::max(largest, std::abs(opened.out.getSample(c, i) - builtIn.out.getSample(c, i)));
                EXPECT_EQ(largest, 0.0f) << "exactly as the project without a head";
            }
            EXPECT_LT(opened.addedPeakMegabytes, sound.addedPeakMegabytes + 100.0);
            EXPECT_LT(opened.seconds, 4.0 * sound.seconds + 1.0);
            std::printf("%-28s %s: %.1f MB at its peak, %.3f s\n", damage.name, whilePlaying ? "playing" : "before ",
                        opened.addedPeakMegabytes, opened.seconds);
        }
}
