#pragma once

#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "../support/MessageLoop.h"
#include "../support/PixelProbes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace edtest
{

juce::AudioChannelSet channelSetOf(int layoutKind);
juce::String layoutLabel(int layoutKind);

// The real processor on a layout, prepared as a host would, with its editor
// opened in a real window on the desktop.
class EditorTest : public ::testing::Test
{
protected:
    void TearDown() override;

    void makeProcessor(int layoutKind = 1, double sampleRate = 48000.0);
    ZellwinOrvaneTavrineEditor& open(bool expanded = false);
    void close();

    // A host-side parameter change (plain value).
    void setPlain(const juce::String& id, float value);
    float plain(const juce::String& id) const;

    // Runs one block of quiet input, so the display values are published.
    void runBlock(int samples = 256);

    // A click where the user would press, delivered to whatever component
    // lies under the point.
    void clickAt(juce::Point<int> pointInEditor);
    void click(juce::Button& button);

    juce::Image render();
    void savePicture(const juce::Image&, const juce::String& name) const;

    std::unique_ptr<ZellwinOrvaneTavrineProcessor> processor;
    std::unique_ptr<ZellwinOrvaneTavrineEditor> editor;
};

// An audio thread feeding quiet noise through the processor's processBlock
// in 256-sample blocks until it is destroyed.
class AudioThread
{
public:
    explicit AudioThread(ZellwinOrvaneTavrineProcessor& processor);
    ~AudioThread();

    int blocks() const { return blockCount.load(); }

private:
    std::atomic<bool> running { true };
    std::atomic<int> blockCount { 0 };
    std::thread thread;
};

using pixels::countNear;
using pixels::distance;

} // namespace edtest

namespace juce
{
inline void PrintTo(const String& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
template <typename T>
void PrintTo(const Rectangle<T>& r, std::ostream* os)
{
    *os << r.toString().toStdString();
}
} // namespace juce
