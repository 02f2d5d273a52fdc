/*
 * Drives the built plug-in the way a host does. SetUp loads an instance, a test calls prepare to
 * fix layout, rate and block size, and parameters are then found by display name and set through
 * their text. The free helpers work on whichever instance they are given, so a test can load a
 * second one beside the fixture's.
 */
#include "HostFixture.h"

#include "../support/X11Display.h"

#include <pluginterfaces/vst/ivstcomponent.h>

#include <set>

juce::File HostedPlugin::bundle() { return juce::File(ORVANE_BUNDLE_PATH); }

void HostedPlugin::SetUp()
{
    juce::String error;
    plugin = orvane::host::loadBundle(bundle(), 48000.0, 512, error);
    // A fatal failure here skips the test body, but TearDown still runs, hence its null check.
    ASSERT_NE(plugin, nullptr) << error;
}

void HostedPlugin::TearDown()
{
    if (plugin != nullptr)
        plugin->releaseResources();
    // This is the smart pointer's reset, which destroys the instance, not the plug-in's own
    // reset().
    plugin.reset();
}

void HostedPlugin::prepare(const juce::String& layout, double sampleRate, int blockSize)
{
    // The layout goes first because prepareToPlay sets up for the channels in force at that
    // moment.
    ASSERT_TRUE(orvane::host::setLayout(*plugin, layout)) << layout;
    plugin->prepareToPlay(sampleRate, blockSize);
}

int HostedPlugin::parameterIndex(const juce::String& name) const
{
    const auto& params = plugin->getParameters();
    for (int i = 0; i < params.size(); ++i)
        if (params[i]->getName(256) == name)
            return i;
    return -1;
}

// The name must match exactly, since a reference leaves no way to report a missing parameter.
juce::AudioProcessorParameter& HostedPlugin::parameter(const juce::String& name) const
{
    const int index = parameterIndex(name);
    jassert(index >= 0);
    return *plugin->getParameters()[index];
}

// The value goes through unconverted, so it must already be normalised to 0..1; use setByText for
// values in units.
void HostedPlugin::setPlain(const juce::String& name, float normalisedValue)
{
    parameter(name).setValueNotifyingHost(normalisedValue);
}

void HostedPlugin::onlyTap1On()
{
    for (int t = 2; t <= 16; ++t)
        setByText(parameter("Tap" + juce::String(t) + " On"), "Off");
}

void setByText(juce::AudioProcessorParameter& p, const juce::String& text)
{
    p.setValueNotifyingHost(p.getValueForText(text));
}

juce::AudioBuffer<float> render(juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& input,
                                int blockSize)
{
    // Processing happens in place on this copy, so the caller's input stays unchanged and can be
    // rendered again.
    juce::AudioBuffer<float> output(input);
    juce::MidiBuffer midi;
    for (int start = 0; start < output.getNumSamples(); start += blockSize)
    {
        // The last block may be shorter: 20000 samples in blocks of 512 end with one of 32.
        const int n = juce::jmin(blockSize, output.getNumSamples() - start);
        // This buffer only points into `output` at `start`, so what processBlock writes lands
        // there without copying back.
        juce::AudioBuffer<float> block(output.getArrayOfWritePointers(), output.getNumChannels(), start, n);
        plugin.processBlock(block, midi);
    }
    return output;
}

Steinberg::Vst::IComponent* vst3Component(juce::AudioPluginInstance& plugin)
{
    // getExtensions calls back the visit method that fits the plug-in's format; for any other
    // format `component` stays null.
    struct FindComponent : juce::ExtensionsVisitor
    {
        void visitVST3Client(const VST3Client& client) override
        {
            component = static_cast<Steinberg::Vst::IComponent*>(client.getIComponentPtr());
        }
        Steinberg::Vst::IComponent* component = nullptr;
    } find;
    plugin.getExtensions(find);
    return find.component;
}

juce::AudioBuffer<float> impulse(int numChannels, int numSamples, int channel)
{
    juce::AudioBuffer<float> buffer(numChannels, numSamples);
    buffer.clear();
    buffer.setSample(channel, 0, 1.0f);
    return buffer;
}

// What the display shows where the host put the plug-in's window, saved as
// a picture beside the build for a look.
juce::Image screenPicture(const juce::Component& hostWindow, const juce::String& name)
{
    const auto area = hostWindow.getScreenBounds();
    const auto pixels = testsupport::grabScreen(area.getX(), area.getY(), area.getWidth(), area.getHeight());
    if (pixels.empty())
        return {};
    // The image is left uncleared because the loop below writes every pixel.
    juce::Image image(juce::Image::ARGB, area.getWidth(), area.getHeight(), false);
    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
            image.setPixelAt(x, y, juce::Colour(pixels[(size_t) (y * area.getWidth() + x)]));
    const juce::File file(juce::String(HOST_PICTURE_DIR) + "/" + name + ".png");
    file.getParentDirectory().createDirectory();
    // FileOutputStream appends to an existing file, so an earlier picture has to go first.
    file.deleteFile();
    juce::FileOutputStream out(file);
    juce::PNGImageFormat().writeImageToStream(image, out);
    return image;
}

int distinctColours(const juce::Image& image)
{
    // The set drops duplicates. A 100 × 100 picture gives 25 × 25 = 625 samples, and the empty
    // image of a failed grab gives 0.
    std::set<juce::uint32> colours;
    for (int y = 0; y < image.getHeight(); y += 4)
        for (int x = 0; x < image.getWidth(); x += 4)
            colours.insert(image.getPixelAt(x, y).getARGB());
    return (int) colours.size();
}
