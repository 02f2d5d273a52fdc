#pragma once

#include "HostSupport.h"

#include <gtest/gtest.h>

namespace Steinberg::Vst
{
class IComponent;
}

// Loads the built bundle afresh for each test, as a host inserting the
// plug-in would.
class HostedPlugin : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Prepares with the given layout, rate and block size; fails the test if
    // the layout is refused.
    void prepare(const juce::String& layout, double sampleRate = 48000.0, int blockSize = 512);

    // Index of a parameter by its display name, -1 when absent.
    int parameterIndex(const juce::String& name) const;
    juce::AudioProcessorParameter& parameter(const juce::String& name) const;

    // Sets a parameter by plain value through its text, as automation would.
    void setPlain(const juce::String& name, float normalisedValue);

    // Taps 2 to 16 off, so tap 1 plays alone in taps mode.
    void onlyTap1On();

    static juce::File bundle();

    std::unique_ptr<juce::AudioPluginInstance> plugin;
};

// Sets a parameter through its text, as a host's generic editor would
// ("450", "TAPS", "On").
void setByText(juce::AudioProcessorParameter& p, const juce::String& text);

// Runs `input` through the plug-in in blocks and returns the output.
juce::AudioBuffer<float> render(juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& input,
                                int blockSize);

// The instance's own VST3 component, for the calls a host makes that the
// framework's hosting does not (calls out of order, arrangements it refuses).
// Owned by the instance; null when it has none.
Steinberg::Vst::IComponent* vst3Component(juce::AudioPluginInstance& plugin);

// An impulse of 1 at sample 0 on the given channel.
juce::AudioBuffer<float> impulse(int numChannels, int numSamples, int channel);

// What the display shows where the host put the plug-in's window, saved as
// a picture beside the build (HOST_PICTURE_DIR/name.png) for a look.
juce::Image screenPicture(const juce::Component& hostWindow, const juce::String& name);
// How many colours a picture shows, sampled every fourth pixel: a window
// that draws nothing shows one or two.
int distinctColours(const juce::Image& image);
