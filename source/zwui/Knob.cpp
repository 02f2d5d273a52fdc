#include "Knob.h"

#include <cmath>

namespace zwui
{

void Slider::followShift(const juce::MouseEvent& e)
{
    // Read on every event, so pressing or releasing Shift mid-drag counts.
    setMouseDragSensitivity((int) (e.mods.isShiftDown() ? fineDragPixels : normalDragPixels));
}

void Slider::mouseDown(const juce::MouseEvent& e)
{
    followShift(e);
    juce::Slider::mouseDown(e);
}

void Slider::mouseDrag(const juce::MouseEvent& e)
{
    followShift(e);
    juce::Slider::mouseDrag(e);
}

//==============================================================================
namespace
{
// The parameter's default as a plain value, on the range's grid.
double defaultPlainValue(const juce::RangedAudioParameter& parameter)
{
    const auto& range = parameter.getNormalisableRange();
    auto value = range.convertFrom0to1(juce::jlimit(0.0f, 1.0f, parameter.getDefaultValue()));
    if (range.interval > 0.0f)
        value = range.start + range.interval * std::round((value - range.start) / range.interval);
    return (double) juce::jlimit(range.start, range.end, value);
}
} // namespace

Knob::Knob(juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId, const juce::String& titleText,
           const juce::String& suffix)
    : title(titleText)
{
    slider.setSliderStyle(juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle(juce::Slider::TextBoxBelow, false, 96, 20);
    slider.setRotaryParameters(3.926991f, 8.63938f, true);
    slider.setMouseDragSensitivity((int) Slider::normalDragPixels);
    slider.setPopupDisplayEnabled(false, false, nullptr, 2000);
    slider.setScrollWheelEnabled(true);
    addAndMakeVisible(slider);

    if (auto* parameter = tree.getParameter(parameterId))
    {
        attachment = std::make_unique<juce::SliderParameterAttachment>(*parameter, slider, tree.undoManager);
        slider.setDoubleClickReturnValue(true, defaultPlainValue(*parameter));
        slider.setTooltip(parameter->getName(64)
                          + "  |  Shift+drag: fine   Click value: type   Double-click: default");
    }

    if (suffix.isNotEmpty())
        slider.setTextValueSuffix(" " + suffix);
}

Knob::~Knob()
{
    // The attachment talks to the slider until it is gone.
    attachment.reset();
}

void Knob::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    slider.setTextBoxStyle(juce::Slider::TextBoxBelow, false, w, 21);
    slider.setBounds(0, 0, w, h - juce::jmin(h, 19));
}

// The title's usual height, smaller in a knob too narrow for it (the compact
// window's knob row closes up while tempo sync is on).
float Knob::captionHeightToFit(const juce::String& text, float width)
{
    constexpr float usual = 11.5f;
    const float natural = captionWidth(text, usual);
    if (natural <= width - 2.0f || natural <= 0.0f)
        return usual;
    return juce::jmax(8.0f, usual * (width - 2.0f) / natural);
}

void Knob::paint(juce::Graphics& g)
{
    const int h = getHeight();
    const int strip = juce::jmin(h, 18);
    drawCaption(g, title, juce::Rectangle<float>(0.0f, (float) (h - strip), (float) getWidth(), (float) strip),
                juce::Justification::centred, palette::inkSoft, captionHeightToFit(title, (float) getWidth()));
}

} // namespace zwui
