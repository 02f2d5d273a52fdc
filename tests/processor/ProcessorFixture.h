#pragma once

#include "PluginProcessor.h"

#include <gtest/gtest.h>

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
};
