/*
 * Lays out and paints the strip. resized() hands out width from the left to the left component, A,
 * B and COPY, pins the detail button to the right edge, and gives what remains between them to the
 * right component and then the status text. It leaves the text's rectangle in statusArea, which
 * paint() reads, so a bar that has not been laid out has nowhere to draw its message.
 */
#include "TopBar.h"

#include "LookAndFeel.h"

namespace zwui
{

TopBar::TopBar()
{
    slotA.getProperties().set(roleProperty, "ink");
    slotB.getProperties().set(roleProperty, "ink");

    slotA.setTooltip("Recall the A setting");
    slotB.setTooltip("Recall the B setting");
    copyButton.setTooltip("Copy the selected setting to the other slot");
    detailButton.setTooltip("Show or hide the detailed controls");

    for (auto* button : { &slotA, &slotB, &copyButton, &detailButton })
        addAndMakeVisible(*button);
}

void TopBar::setActiveSlot(int slot)
{
    // No notification is sent, so showing which slot is active does not run the buttons' click
    // actions.
    slotA.setToggleState(slot == 0, juce::dontSendNotification);
    slotB.setToggleState(slot == 1, juce::dontSendNotification);
}

void TopBar::setLeftComponent(juce::Component* component)
{
    leftComponent = component;
    // Null is allowed and gives the width back: A then starts at 10 instead of 240.
    if (component != nullptr)
        addAndMakeVisible(*component);
    resized();
}

void TopBar::setRightComponent(juce::Component* component)
{
    rightComponent = component;
    if (component != nullptr)
        addAndMakeVisible(*component);
    resized();
}

void TopBar::setStatus(const juce::String& text, bool highlighted)
{
    // The same status can be set again and again, as from a timer, without causing a repaint.
    if (text == statusText && highlighted == statusHighlighted)
        return;
    statusText = text;
    statusHighlighted = highlighted;
    repaint();
}

void TopBar::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    // A width is never more than what is left of the bar, and never negative.
    const auto fit = [w](int wanted, int from) { return juce::jlimit(0, wanted, w - from); };

    // With both components set and a width of 912, A starts at 240, B at 273 and COPY at 314,
    // ending at 372. DETAIL starts at 820, the right component at 726, and the status area runs
    // from 384 to 714.
    int x = 0;
    if (leftComponent != nullptr)
    {
        const int lw = fit(230, 0);
        leftComponent->setBounds(0, 0, lw, h);
        x = lw;
    }

    x += 10;
    const int aw = fit(34, x);
    slotA.setBounds(x, 0, aw, h);

    // B starts on A's last pixel column, so the two outlines coincide.
    const int bx = x + aw - 1;
    const int bw = fit(34, bx);
    slotB.setBounds(bx, 0, bw, h);

    x = bx + 1 + bw + 6;
    const int cw = fit(58, x);
    copyButton.setBounds(x, 0, cw, h);
    const int copyRight = x + cw;

    const int dw = fit(92, copyRight);
    const int dx = w - dw;
    detailButton.setBounds(dx, 0, dw, h);

    // On a narrow bar this stops at COPY's right edge, so the right component's width cannot go
    // negative.
    int statusRight = juce::jmax(copyRight, dx - 8);
    if (rightComponent != nullptr)
    {
        const int rw = juce::jlimit(0, 86, statusRight - copyRight);
        rightComponent->setBounds(statusRight - rw, 0, rw, h);
        statusRight -= rw;
    }

    const int statusLeft = copyRight + 12;
    statusArea = { statusLeft, 0, juce::jmax(0, statusRight - 12 - statusLeft), h };
}

void TopBar::paint(juce::Graphics& g)
{
    if (statusText.isEmpty())
        return;

    const auto font = textFont(11.5f, statusHighlighted, 0.1f);
    g.setFont(font);

    if (! statusHighlighted)
    {
        g.setColour(palette::inkSoft);
        g.drawText(statusText, statusArea, juce::Justification::centredRight, true);
        return;
    }

    // A highlighted status is a pill that is never cut; it may reach left
    // past the status area when the text is long.
    const float textWidth = juce::GlyphArrangement::getStringWidth(font, statusText);
    const auto area = statusArea.toFloat();
    const float pillWidth = textWidth + 20.0f;
    const juce::Rectangle<float> pill(area.getRight() - pillWidth, area.getY(), pillWidth, area.getHeight());

    if (auto* lf = dynamic_cast<LookAndFeel*>(&getLookAndFeel()))
    {
        g.setColour(lf->getAccent());
        g.fillRect(pill);
        g.setColour(lf->getAccentText());
    }
    else
    {
        // Under any other look and feel there is no pill, just bold ink text.
        g.setColour(palette::ink);
    }
    g.drawText(statusText, pill, juce::Justification::centred, false);
}

} // namespace zwui
