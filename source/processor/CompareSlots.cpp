/*
 * Keeps two slots of parameter values and switches the plug-in between them. The live parameters
 * are the truth for the active slot: its stored list may be stale until they are captured into it,
 * which switching, copying, saving and loading each do under the lock. Switching then builds a
 * full recall list and writes it to the parameters once the lock is released. Saving and loading
 * turn both slots into an "AB" tree and back, with parameter ids as property names.
 */
#include "CompareSlots.h"

#include <map>

// A stored value that is not a number would reach the engine on recall;
// such entries are dropped and the rest held to the normalised range.
namespace
{
int clampSlot(int index) { return juce::jlimit(0, 1, index); }

const juce::Identifier abType { "AB" };
const juce::Identifier slotType { "SLOT" };
const juce::Identifier activeProperty { "active" };
const juce::Identifier indexProperty { "index" };
const juce::Identifier validProperty { "valid" };

// A "SLOT" with an index that is a whole number (held into 0..1 after).
bool isSlot(const juce::ValueTree& child)
{
    if (! child.hasType(slotType))
        return false;
    // Checked as text, because converting "abc" to a number would give 0 and pass for the first
    // slot. "1.5" is refused; "-3" passes and is held to 0 later.
    const auto index = child.getProperty(indexProperty).toString().trim();
    return index.isNotEmpty() && index.trimCharactersAtStart("-").containsOnly("0123456789");
}
} // namespace

CompareSlots::CompareSlots(juce::StringArray excludedIds) : excluded(std::move(excludedIds)) {}

// The caller must hold `guard`, which cannot be locked twice by one thread. The list is rebuilt
// from nothing, so loaded ids that match no current parameter drop out of the active slot here.
void CompareSlots::captureActiveLocked(juce::AudioProcessorValueTreeState& tree)
{
    auto& list = slots[activeSlot];
    list.clear();
    for (auto* parameter : tree.processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(parameter))
            if (! excluded.contains(ranged->paramID))
                list.push_back({ ranged->paramID, ranged->getValue() });
    valid[activeSlot] = true;
}

void CompareSlots::captureActive(juce::AudioProcessorValueTreeState& tree)
{
    std::lock_guard<std::mutex> lock(guard);
    captureActiveLocked(tree);
}

void CompareSlots::selectSlot(juce::AudioProcessorValueTreeState& tree, int index)
{
    std::vector<SlotEntry> recall;
    {
        std::lock_guard<std::mutex> lock(guard);
        const int target = clampSlot(index);
        if (target == activeSlot)
            return;
        // Must come before activeSlot moves, or the live values would be written over the slot
        // about to be recalled.
        captureActiveLocked(tree);
        if (! valid[target])
        {
            slots[target] = slots[activeSlot]; // first visit: same setting, nothing audible changes
            valid[target] = true;
        }
        activeSlot = target;
        // Taken while the lock is held, since another thread may rewrite the slots as soon as it
        // is released.
        recall = recallOf(slots[target], tree);
    }

    for (const auto& entry : recall)
    {
        auto* parameter = tree.getParameter(entry.id);
        // Parameters already in place get no gesture, so the host sees only real changes: with 0.5
        // live, a stored 0.5000001 is skipped and 0.51 is written.
        if (parameter == nullptr || std::abs(parameter->getValue() - entry.value) <= recallTolerance)
            continue;
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost(entry.value);
        parameter->endChangeGesture();
    }
}

// A slot stored before some parameter existed recalls it at its default,
// not at whatever the other slot left it. Of two entries for one id the
// later holds, as it would if each were written in turn.
std::vector<CompareSlots::SlotEntry> CompareSlots::recallOf(const std::vector<SlotEntry>& slot,
                                                            juce::AudioProcessorValueTreeState& tree) const
{
    std::map<juce::String, float> stored;
    for (const auto& entry : slot)
        stored[entry.id] = entry.value;
    std::vector<SlotEntry> recall;
    // Walks the parameters rather than the stored entries, so a stored id that no parameter has is
    // never recalled, and an excluded one stays out even if a loaded slot names it.
    for (auto* parameter : tree.processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(parameter))
            if (! excluded.contains(ranged->paramID))
            {
                const auto found = stored.find(ranged->paramID);
                recall.push_back({ ranged->paramID, found != stored.end() ? found->second : ranged->getDefaultValue() });
            }
    return recall;
}

void CompareSlots::copyActiveToOther(juce::AudioProcessorValueTreeState& tree)
{
    std::lock_guard<std::mutex> lock(guard);
    captureActiveLocked(tree);
    // activeSlot stays within 0 and 1, so this gives 1 for 0 and 0 for 1.
    const int other = 1 - activeSlot;
    slots[other] = slots[activeSlot];
    valid[other] = true;
}

int CompareSlots::active() const
{
    std::lock_guard<std::mutex> lock(guard);
    return activeSlot;
}

bool CompareSlots::isValid(int slot) const
{
    std::lock_guard<std::mutex> lock(guard);
    return valid[clampSlot(slot)];
}

std::vector<CompareSlots::SlotEntry> CompareSlots::entries(int slot) const
{
    std::lock_guard<std::mutex> lock(guard);
    return slots[clampSlot(slot)];
}

juce::ValueTree CompareSlots::captureAndSave(juce::AudioProcessorValueTreeState& tree)
{
    std::lock_guard<std::mutex> lock(guard);
    captureActiveLocked(tree);
    juce::ValueTree ab(abType);
    ab.setProperty(activeProperty, activeSlot, nullptr);
    for (int s = 0; s < 2; ++s)
    {
        juce::ValueTree slot(slotType);
        slot.setProperty(indexProperty, s, nullptr);
        slot.setProperty(validProperty, valid[s], nullptr);
        // A slot that was never filled has no entries, so it is saved with just its index and a
        // false "valid".
        for (const auto& entry : slots[s])
            slot.setProperty(entry.id, (double) entry.value, nullptr);
        ab.appendChild(slot, nullptr);
    }
    return ab;
}

// The parameters in `tree` must already hold the loaded state when this is called, because the
// last step reads them back.
void CompareSlots::loadAndCapture(const juce::ValueTree& ab, juce::AudioProcessorValueTreeState& tree)
{
    std::lock_guard<std::mutex> lock(guard);
    // Nothing of the project open before survives in a slot the state does
    // not fill.
    for (int s = 0; s < 2; ++s)
    {
        slots[s].clear();
        valid[s] = false;
    }
    activeSlot = 0;
    if (ab.isValid())
    {
        activeSlot = clampSlot((int) ab.getProperty(activeProperty, 0));
        for (const auto& child : ab)
        {
            if (! isSlot(child))
                continue;
            // An index beyond the two slots goes to the nearer one: 7 lands in slot 1.
            const int s = clampSlot((int) child.getProperty(indexProperty, 0));
            valid[s] = (bool) child.getProperty(validProperty, false);
            // When two children land in the same slot the later replaces the earlier, values and
            // validity both, instead of adding to it.
            slots[s].clear();
            for (int p = 0; p < child.getNumProperties(); ++p)
            {
                const auto name = child.getPropertyName(p);
                // These two describe the slot itself; every other property is kept as a parameter
                // id, whether or not a parameter has it.
                if (name != indexProperty && name != validProperty)
                    if (const auto value = (double) child.getProperty(name); std::isfinite(value))
                        slots[s].push_back({ name.toString(), (float) juce::jlimit(0.0, 1.0, value) });
            }
        }
    }
    // Runs for an invalid tree too, so the active slot always ends up valid. Entries just read for
    // it give way to the live values, while the other slot keeps what the tree gave it.
    captureActiveLocked(tree);
}
