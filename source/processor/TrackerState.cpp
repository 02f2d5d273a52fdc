/*
 * Converts the tracker settings to a small ValueTree and back. Writing stores each switch as 1 or
 * 0 and the port as a number; reading judges each attribute by itself, so a damaged one falls back
 * to its default without costing the others. Both directions share the property names below, so
 * renaming one makes projects already saved lose that setting.
 */
#include "TrackerState.h"

namespace trackerstate
{
namespace
{
const juce::Identifier enabledProperty { "enabled" };
const juce::Identifier portProperty { "port" };
const juce::Identifier networkProperty { "network" };
const juce::Identifier flipYawProperty { "flipYaw" };
const juce::Identifier flipPitchProperty { "flipPitch" };
const juce::Identifier flipRollProperty { "flipRoll" };

// "1" and "0" as saved, and only those: anything else is damage.
bool readSwitch(const juce::ValueTree& tree, const juce::Identifier& name, bool fallback)
{
    // Compared as text because attributes come back from XML as strings, while a tree fresh from
    // toTree holds ints. A missing property reads as empty text and so ends at the fallback.
    const auto text = tree.getProperty(name).toString().trim();
    if (text == "1")
        return true;
    if (text == "0")
        return false;
    return fallback;
}

int readPort(const juce::ValueTree& tree, int fallback)
{
    const auto text = tree.getProperty(portProperty).toString().trim();
    // Twelve characters at most always fit in 64 bits, so the parse below cannot overflow.
    if (text.isEmpty() || ! text.containsOnly("-0123456789") || text.length() > 12)
        return fallback;
    // Clamped while still 64 bits wide: narrowed to int first, 4294967297 would wrap to 1 instead
    // of becoming highestPort.
    const auto port = text.getLargeIntValue();
    return (int) juce::jlimit<juce::int64>(orvane::TrackerSettings::lowestPort,
                                           orvane::TrackerSettings::highestPort, port);
}
} // namespace

const juce::Identifier trackerType { "HEADTRACKER" };

juce::ValueTree toTree(const orvane::TrackerSettings& s)
{
    juce::ValueTree tree(trackerType);
    tree.setProperty(enabledProperty, s.enabled ? 1 : 0, nullptr);
    tree.setProperty(portProperty, s.port, nullptr);
    tree.setProperty(networkProperty, s.network ? 1 : 0, nullptr);
    tree.setProperty(flipYawProperty, s.flipYaw ? 1 : 0, nullptr);
    tree.setProperty(flipPitchProperty, s.flipPitch ? 1 : 0, nullptr);
    tree.setProperty(flipRollProperty, s.flipRoll ? 1 : 0, nullptr);
    return tree;
}

orvane::TrackerSettings fromTree(const juce::ValueTree& tree)
{
    const orvane::TrackerSettings defaults;
    if (! tree.isValid() || tree.getType() != trackerType)
        return defaults;
    orvane::TrackerSettings s;
    s.enabled = readSwitch(tree, enabledProperty, defaults.enabled);
    s.port = readPort(tree, defaults.port);
    s.network = readSwitch(tree, networkProperty, defaults.network);
    s.flipYaw = readSwitch(tree, flipYawProperty, defaults.flipYaw);
    s.flipPitch = readSwitch(tree, flipPitchProperty, defaults.flipPitch);
    s.flipRoll = readSwitch(tree, flipRollProperty, defaults.flipRoll);
    return s;
}
} // namespace trackerstate
