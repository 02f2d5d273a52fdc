#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <mutex>
#include <vector>

// The A/B store: two complete settings the user flips between and copies.
// Values are normalised, as the parameters themselves report them.
//
// Hosts call the state functions from threads of their own while the user
// may be pressing A, B or COPY on the message thread, so every operation
// holds the store's lock. The audio thread never touches it. Parameters are
// written only after the lock is released: a host notified of a change may
// call back into the plug-in.
class CompareSlots
{
public:
    struct SlotEntry
    {
        juce::String id;
        float value = 0.0f;
    };

    explicit CompareSlots(juce::StringArray excludedIds);

    void captureActive(juce::AudioProcessorValueTreeState& tree);
    // A parameter the recalled slot holds nothing for goes to its default.
    void selectSlot(juce::AudioProcessorValueTreeState& tree, int index);
    void copyActiveToOther(juce::AudioProcessorValueTreeState& tree);

    int active() const;
    bool isValid(int slot) const;
    std::vector<SlotEntry> entries(int slot) const;

    // The saved form: an "AB" tree with two "SLOT" children. Captures the
    // active slot first, so it holds exactly the values being saved.
    juce::ValueTree captureAndSave(juce::AudioProcessorValueTreeState& tree);

    // Empties both slots, then restores them from a loaded "AB" tree (an
    // invalid one leaves them unfilled, children other than a "SLOT" with a
    // whole-number index are passed over); then refills the active slot from
    // the loaded parameters.
    void loadAndCapture(const juce::ValueTree& ab, juce::AudioProcessorValueTreeState& tree);

    static constexpr float recallTolerance = 1.0e-6f;

private:
    void captureActiveLocked(juce::AudioProcessorValueTreeState& tree);
    // Every parameter a slot sets on recall, with its value.
    std::vector<SlotEntry> recallOf(const std::vector<SlotEntry>& slot, juce::AudioProcessorValueTreeState& tree) const;

    const juce::StringArray excluded;
    mutable std::mutex guard;
    std::vector<SlotEntry> slots[2];
    bool valid[2] { false, false };
    int activeSlot = 0;
};
