#pragma once

#include "../support/PixelProbes.h"
#include "zwui.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

namespace zwuitest
{

// A processor with the handful of parameters the toolkit tests attach to,
// recording every change gesture the host would see.
class TestProcessor : public juce::AudioProcessor, private juce::AudioProcessorListener
{
public:
    TestProcessor();
    ~TestProcessor() override;

    juce::AudioProcessorValueTreeState tree;

    struct Event
    {
        enum Kind { begin, change, end } kind;
        juce::String id;
        float normalised;
    };
    std::vector<Event> events;

    juce::RangedAudioParameter& param(const juce::String& id) { return *tree.getParameter(id); }
    float plain(const juce::String& id) { return tree.getRawParameterValue(id)->load(); }
    void setPlain(const juce::String& id, float value);

    const juce::String getName() const override { return "zwui test"; }
    void prepareToPlay(double, int) override {}
    void releaseResources() override {}
    void processBlock(juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}
    void getStateInformation(juce::MemoryBlock&) override {}
    void setStateInformation(const void*, int) override {}

private:
    juce::String idOf(int index);
    void audioProcessorParameterChanged(juce::AudioProcessor*, int index, float value) override;
    void audioProcessorChanged(juce::AudioProcessor*, const juce::AudioProcessorListener::ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int index) override;
    void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int index) override;
};

// The motion choices the segment tests use.
juce::StringArray motionChoices();

// The toolkit's look, as the editor builds it.
zwui::LookAndFeel& lookAndFeel();

// Draws a component and its children on paper, as it appears in the window,
// at the given scale; the picture is also written to the picture folder.
juce::Image render(juce::Component& component, const juce::String& pictureName, float scale = 1.0f);

// Draws anything into a paper-coloured image of the given size and scale.
juce::Image renderWith(int width, int height, float scale, const std::function<void(juce::Graphics&)>& paint,
                       const juce::String& pictureName = {});

void savePicture(const juce::Image& image, const juce::String& name);

using pixels::distance;

// The pixel at a point given in component units, for an image drawn at scale.
juce::Colour pixelAt(const juce::Image& image, float x, float y, float scale = 1.0f);

using pixels::countNear;

// The pixel of an area that differs most from a background colour.
juce::Colour farthestFrom(const juce::Image& image, juce::Rectangle<int> area, juce::Colour background);

// A mouse event on a component at a position, with modifiers.
juce::MouseEvent mouseEvent(juce::Component& component, juce::Point<float> position, juce::ModifierKeys mods,
                            juce::Point<float> downPosition, int clicks = 1);

// Presses and releases the left button in the middle of a component.
void click(juce::Component& component);

// Puts a component in a window-like parent with the toolkit's look.
struct Stage
{
    explicit Stage(int width = 1000, int height = 800);
    ~Stage();
    void add(juce::Component& child, juce::Rectangle<int> bounds);
    juce::Component parent;
};

} // namespace zwuitest
