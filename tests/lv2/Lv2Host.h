#pragma once

// A minimal LV2 host in plain C++, on the LV2 headers alone: it opens a
// bundle's binary, instantiates the plug-in with the features it requires
// (urid:map, options with the block lengths and the rate, bounded block
// lengths), connects every port the description lists and runs blocks. The
// host's own work (the control sequence with its patch:Set messages and
// time:Position, the buffers) is all done outside run(), as a real host
// does it before the audio thread's call.
#include "Lv2Description.h"

#include <lv2/atom/forge.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace orvane::lv2check
{
// The host's URI table. Reserved up front so that mapping a URI the table
// already holds never allocates; a plug-in mapping a new URI inside run()
// would allocate here and be reported.
class UridMap
{
public:
    UridMap();
    LV2_URID map(const char* uri);
    const char* unmap(LV2_URID urid) const;

    LV2_URID_Map mapFeature {};
    LV2_URID_Unmap unmapFeature {};

private:
    std::vector<std::string> uris;
};

// What the host tells the plug-in's transport in one block.
struct Transport
{
    bool playing = false;
    int64_t frame = 0;
    float beatsPerMinute = 120.0f;
    float beatsPerBar = 4.0f;
    int32_t beatUnit = 4;
    bool everyField = true; // hosts may leave fields out
};

class Lv2Host
{
public:
    // Empty error on success.
    Lv2Host(const std::string& bundleFolder, double sampleRate, int maxBlock, std::string& error);
    ~Lv2Host();
    Lv2Host(const Lv2Host&) = delete;
    Lv2Host& operator=(const Lv2Host&) = delete;

    const Description& description() const { return desc; }
    int numAudioInputs() const { return (int) audioInputs.size(); }
    int numAudioOutputs() const { return (int) audioOutputs.size(); }
    float* audioInput(int k) { return audioBuffers[(std::size_t) audioInputs[(std::size_t) k]].data(); }
    const float* audioOutput(int k) const { return audioBuffers[(std::size_t) audioOutputs[(std::size_t) k]].data(); }

    // The control sequence of the next block, written by the host before it.
    void beginEvents();
    void setParameter(const Parameter& parameter, float plainValue, uint32_t frame = 0);
    void setPosition(const Transport& transport);
    void endEvents();

    void setEnabled(bool on) { controlValue("enabled") = on ? 1.0f : 0.0f; }
    void setFreeWheeling(bool on) { controlValue("freeWheeling") = on ? 1.0f : 0.0f; }

    // The plug-in's run(), and nothing else of the host's.
    void run(uint32_t numSamples) { descriptor->run(handle, numSamples); }

    // Before each run the host offers the whole output buffer again.
    void offerOutputSpace();
    // The events the plug-in wrote in its last run, all inside the buffer.
    bool outputSequenceIsWhole() const;

    // The plug-in's state, saved and restored as a host saves a session.
    bool saveState();
    bool restoreState();
    // Calls the state interface's save with a store function that keeps
    // nothing: what the plug-in's own save costs, without the host's copy.
    void saveStateKeepingNothing();

private:
    float& controlValue(const std::string& designation);
    void connectPorts();

    Description desc;
    UridMap urids;
    void* library = nullptr;
    const LV2_Descriptor* descriptor = nullptr;
    LV2_Handle handle = nullptr;
    const LV2_State_Interface* stateInterface = nullptr;

    std::vector<std::vector<float>> audioBuffers; // by port index; empty for other ports
    std::vector<int> audioInputs, audioOutputs;   // port indices in port order
    std::vector<float> controls;                  // by port index
    std::vector<uint64_t> atomIn, atomOut;        // 8-byte aligned, as atoms must be
    LV2_Atom_Forge forge {};
    LV2_Atom_Forge_Frame sequenceFrame {};

    int32_t maxBlockLength, minBlockLength = 1, nominalBlockLength;
    float sampleRateOption;
    uint32_t sequenceSize;
    std::vector<LV2_Options_Option> options;

    std::string savedState;

    struct Urids
    {
        LV2_URID atomInt, atomFloat, atomLong, atomDouble, atomString, atomChunk, atomSequence, patchSet,
            patchProperty, patchValue, timePosition, timeFrame, timeSpeed, timeBar, timeBarBeat, timeBeat,
            timeBeatUnit, timeBeatsPerBar, timeBeatsPerMinute, bufMax, bufMin, bufNominal, bufSequenceSize,
            paramSampleRate;
    } u {};
};
} // namespace orvane::lv2check
