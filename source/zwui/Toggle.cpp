/*
 * Ties switches and rows of choices to plug-in parameters, or leaves them to their owner where
 * there is no attachment. A click on an attached segment only writes the parameter; the segment
 * lights when the value comes back through showChoice and setChoice, the path automation takes
 * too. Without an attachment the click goes to onChoose. Segments are made in the constructor, and
 * a segment's index is its choice's value throughout.
 */
#include "Toggle.h"

#include <cmath>

namespace zwui
{

Toggle::Toggle(juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId, const juce::String& label,
               const juce::String& role)
    : Toggle(label, role)
{

    auto* parameter = tree.getParameter(parameterId);
    setTooltip(label + "  |  " + (parameter != nullptr ? parameter->getName(80) : juce::String()));

    // An unknown id leaves this empty; the button then still flips when clicked but writes no
    // parameter.
    if (parameter != nullptr)
        attachment = std::make_unique<juce::ButtonParameterAttachment>(*parameter, *this, tree.undoManager);
}

Toggle::Toggle(const juce::String& label, const juce::String& role)
{
    setButtonText(label);
    getProperties().set(roleProperty, role);
}

Toggle::~Toggle()
{
    attachment.reset();
}

//==============================================================================
ChoiceSegment::ChoiceSegment(juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId,
                             const juce::StringArray& labels)
{
    auto* parameter = tree.getParameter(parameterId);

    auto captions = labels;
    if (captions.isEmpty())
        if (auto* choice = dynamic_cast<juce::AudioParameterChoice*>(parameter))
            captions = choice->choices;

    // Without a parameter the row still shows its labels, but lights nothing
    // and changes nothing when clicked.
    addSegments(captions);
    const auto name = parameter != nullptr ? parameter->getName(80) : juce::String();
    for (int i = 0; i < captions.size(); ++i)
        segments[(size_t) i]->setTooltip(name + "  |  " + captions[i]);

    if (parameter != nullptr)
    {
        attachment = std::make_unique<juce::ParameterAttachment>(
            *parameter, [this](float value) { showChoice(value); }, tree.undoManager);
        // ParameterAttachment by itself reports only later changes, so the current value is
        // fetched here. It ends in setChoice, so the segments must exist by now.
        attachment->sendInitialUpdate();
    }
}

ChoiceSegment::ChoiceSegment(const juce::StringArray& labels)
{
    addSegments(labels);
}

void ChoiceSegment::addSegments(const juce::StringArray& captions)
{
    for (int i = 0; i < captions.size(); ++i)
    {
        auto button = std::make_unique<juce::TextButton>(captions[i].toUpperCase());
        button->getProperties().set(roleProperty, "accent");
        // The click must not flip the segment itself, or clicking the lit one would put it out.
        button->setClickingTogglesState(false);
        button->onClick = [this, i]
        {
            if (attachment != nullptr)
                attachment->setValueAsCompleteGesture((float) i);
            else if (onChoose)
                onChoose(i);
        };
        addAndMakeVisible(*button);
        segments.push_back(std::move(button));
    }
}

void ChoiceSegment::setChoice(int index)
{
    // An index outside the row, such as -1, puts every segment out.
    for (size_t j = 0; j < segments.size(); ++j)
        segments[j]->setToggleState((int) j == index, juce::dontSendNotification);
}

ChoiceSegment::~ChoiceSegment()
{
    // The attachment's callback reaches into the segments.
    attachment.reset();
}

void ChoiceSegment::showChoice(float plainValue)
{
    // Rounding keeps a value such as 1.9999 on choice 2.
    setChoice((int) std::lround(plainValue));
}

double ChoiceSegment::weightOf(const juce::String& caption)
{
    return 22.0 + 8.2 * (double) caption.length();
}

void ChoiceSegment::resized()
{
    double total = 0.0;
    for (const auto& segment : segments)
        total += weightOf(segment->getButtonText());

    const double scale = total > 0.0 ? (double) getWidth() / total : 1.0;
    const int h = getHeight();

    // Neighbours overlap by one pixel so their outlines fall on each other.
    double t = 0.0;
    for (size_t i = 0; i < segments.size(); ++i)
    {
        // Edges are rounded rather than widths, so errors don't add up along the row. Captions of
        // 2 and 4 letters weigh 38.4 and 54.8; in 200 pixels their shared edge falls at 82.4, so
        // they span 0 to 83 and 82 to 200.
        const auto left = (int) std::lround(t);
        t += weightOf(segments[i]->getButtonText()) * scale;
        const auto right = (int) std::lround(t);
        const bool last = i + 1 == segments.size();
        segments[i]->setBounds(left, 0, right - left + (last ? 0 : 1), h);
    }
}

} // namespace zwui
