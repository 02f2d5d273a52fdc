#pragma once

#include "PluginProcessor.h"

#include <gtest/gtest.h>

#include <cmath>

// A processor as the host creates it, with helpers that speak in plain
// parameter values.
class ProcessorTest : public ::testing::Test
{
protected:
    ZellwinOrvaneTavrineProcessor processor;

    juce::RangedAudioParameter& param(const juce::String& id) { return *processor.parameters.getParameter(id); }
    void setPlain(const juce::String& id, float plain) { processor.setParameterPlain(id, plain); }
    float plain(const juce::String& id) const { return processor.parameterValue(id); }

    // The raw atomic a host-side write would land in, for values no control
    // could produce.
    void setRaw(const juce::String& id, float raw) { processor.parameters.getRawParameterValue(id)->store(raw); }

    void tick() { processor.runTimerTickForTest(); }

    juce::MemoryBlock save()
    {
        juce::MemoryBlock block;
        processor.getStateInformation(block);
        return block;
    }

    struct Ears
    {
        double left = 0.0, right = 0.0;
    };

    // The energy of each ear of a steady tone echoed by one tap on the left,
    // through headphones, once a switch to the head in use has settled (the
    // timer's tick collects what a switch left behind).
    Ears earsOfALeftTap(double sampleRate)
    {
        setPlain("output", 1.0f);
        setPlain("mode", 1.0f); // taps only
        setPlain("dryWet", 100.0f);
        for (int t = 2; t <= 16; ++t)
            setPlain("tap" + juce::String(t) + "On", 0.0f);
        setPlain("tap1Azimuth", -90.0f);
        setPlain("tap1Elevation", 0.0f);
        setPlain("tap1Time", 10.0f);
        processor.prepareToPlay(sampleRate, 512);
        juce::AudioBuffer<float> buffer(2, 512);
        juce::MidiBuffer midi;
        Ears ears;
        for (int block = 0, sample = 0; block < 40; ++block)
        {
            for (int i = 0; i < 512; ++i, ++sample)
                for (int c = 0; c < 2; ++c)
                    buffer.setSample(c, i, 0.5f * std::sin(0.5f * (float) sample));
            processor.processBlock(buffer, midi);
            tick();
            if (block >= 30)
                for (int i = 0; i < 512; ++i)
                {
                    ears.left += buffer.getSample(0, i) * buffer.getSample(0, i);
                    ears.right += buffer.getSample(1, i) * buffer.getSample(1, i);
                }
        }
        return ears;
    }
};
