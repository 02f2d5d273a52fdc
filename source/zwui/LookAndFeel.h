#pragma once

#include "Style.h"

namespace zwui
{

// The plug-in's look: paper and ink with one accent colour. Installed once on
// the editor, so every child control draws through it.
class LookAndFeel : public juce::LookAndFeel_V4
{
public:
    // accent fills lit controls; accentText is the colour of text on it.
    LookAndFeel(juce::Colour accent, juce::Colour accentText);

    juce::Colour getAccent() const noexcept { return accent; }
    juce::Colour getAccentText() const noexcept { return accentText; }

    // Button
    void drawButtonBackground(juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                              bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont(juce::TextButton&, int buttonHeight) override;
    void drawButtonText(juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                        bool shouldDrawButtonAsDown) override;
    void drawToggleButton(juce::Graphics&, juce::ToggleButton&, bool shouldDrawButtonAsHighlighted,
                          bool shouldDrawButtonAsDown) override;

    // PopupMenu
    void drawPopupMenuBackground(juce::Graphics&, int width, int height) override;
    juce::Font getPopupMenuFont() override;

    // ComboBox
    void drawComboBox(juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                      int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont(juce::ComboBox&) override;
    void positionComboBoxText(juce::ComboBox&, juce::Label&) override;

    // Slider
    void drawRotarySlider(juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                          float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
    juce::Label* createSliderTextBox(juce::Slider&) override;

    // TooltipWindow
    void drawTooltip(juce::Graphics&, const juce::String& text, int width, int height) override;

private:
    void drawCaptionOf(juce::Graphics&, juce::Button&);

    juce::Colour accent;
    juce::Colour accentText;
};

} // namespace zwui
