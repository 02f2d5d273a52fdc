/*
 * Replaces the head element in the plug-in's state; a named file is read first, so a refused one
 * leaves the state untouched.
 */
#include "Heads.h"

#include "Failure.h"
#include "HeadState.h"
#include "Options.h"
#include "PluginState.h"

namespace orvane::render
{

juce::String applyHead(juce::AudioPluginInstance& plugin, const juce::String& hrtf)
{
    std::shared_ptr<const LoadedHead> head;
    if (hrtf != "built-in")
    {
        juce::String message;
        head = readHeadFile(fileArgument(hrtf), message);
        if (head == nullptr)
            fail(message);
    }
    PluginState state(plugin);
    auto& own = *state.own();
    // Removed in both cases: for "built-in" nothing is added afterwards, and the state goes back
    // without a head.
    if (auto* previous = own.getChildByName(headstate::headType))
        own.removeChildElement(previous, true);
    // release() because the parent element owns and deletes its children.
    if (head != nullptr)
        own.addChildElement(headstate::toTree(*head).createXml().release());
    state.giveBack(plugin, own);
    return head != nullptr ? juce::String::fromUTF8(head->name.c_str()) : juce::String("built-in");
}

} // namespace orvane::render
