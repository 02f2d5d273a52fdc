/*
 * Gives the toolkit tests a processor that logs parameter events, offscreen drawing with pixel
 * probes, synthetic mouse clicks and a parent component that carries the toolkit's look. A click
 * calls the handlers of a component directly; if that moves a parameter, the listener callbacks
 * append to the events list in order of arrival. Drawing goes through renderWith, which returns
 * the image for probing and saves it if it has a name. One look and feel object is shared by all
 * stages.
 */
#include "ZwuiTestSupport.h"

#include <cmath>

namespace zwuitest
{

// The position in this list is the plain value of "motionType", so reordering it changes what the
// tests select: 1 is "Rotate CW", 3 is "Random".
juce::StringArray motionChoices()
{
    return { "Static", "Rotate CW", "Rotate CCW", "Random", "Up-Down", "Floating" };
}

namespace
{
juce::AudioProcessorValueTreeState::ParameterLayout makeLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add(std::make_unique<juce::AudioParameterBool>(juce::ParameterID { "kill", 1 }, "Wet Kill", false));
    layout.add(std::make_unique<juce::AudioParameterChoice>(juce::ParameterID { "motionType", 1 }, "Motion Type",
                                                            motionChoices(), 0));
    layout.add(std::make_unique<juce::AudioParameterFloat>(juce::ParameterID { "dryWet", 1 }, "Dry / Wet",
                                                           juce::NormalisableRange<float>(0.0f, 100.0f, 0.01f),
                                                           35.0f));
    // A skewed range with a coarse grid, where the default lands off-grid.
    layout.add(std::make_unique<juce::AudioParameterFloat>(juce::ParameterID { "lowCut", 1 }, "Low Cut",
                                                           juce::NormalisableRange<float>(20.0f, 2000.0f, 1.0f, 0.3f),
                                                           80.4f));
    return layout;
}
} // namespace

TestProcessor::TestProcessor()
    : tree(*this, nullptr, "PARAMETERS", makeLayout())
{
    // Listening starts once the tree and its parameters exist, so a new processor begins with an
    // empty event list.
    addListener(this);
}

TestProcessor::~TestProcessor()
{
    // The listener base is destroyed before the processor base, which would otherwise be left
    // holding a dangling pointer.
    removeListener(this);
}

void TestProcessor::setPlain(const juce::String& id, float value)
{
    // The id must exist, because param dereferences the lookup without a check.
    auto& p = param(id);
    // The host side works in 0 to 1, so the plain value is converted first: 3 on "motionType",
    // with its range of 0 to 5, is sent as 0.6. This logs a change without begin or end, so tests
    // clear the list before counting events of a later click.
    p.setValueNotifyingHost(p.convertTo0to1(value));
}

juce::String TestProcessor::idOf(int index)
{
    // An index out of range, or a parameter without an id of this kind, gives an empty string.
    if (auto* p = dynamic_cast<juce::RangedAudioParameter*>(getParameters()[index]))
        return p->getParameterID();
    return {};
}

void TestProcessor::audioProcessorParameterChanged(juce::AudioProcessor*, int index, float value)
{
    // The value stored is the normalised one, not the plain one that setPlain takes.
    events.push_back({ Event::change, idOf(index), value });
}

void TestProcessor::audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int index)
{
    events.push_back({ Event::begin, idOf(index), 0.0f });
}

void TestProcessor::audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int index)
{
    events.push_back({ Event::end, idOf(index), 0.0f });
}

//==============================================================================
zwui::LookAndFeel& lookAndFeel()
{
    // Built on the first call and kept until the program ends, so it outlives every Stage that
    // points to it.
    static zwui::LookAndFeel lf(zwui::palette::accent, zwui::palette::paper);
    return lf;
}

void savePicture(const juce::Image& image, const juce::String& name)
{
    // An empty name, the default in renderWith, means the image is only probed and no file is
    // written.
    if (name.isEmpty())
        return;
    pixels::writePng(juce::File(ZWUI_PICTURE_DIR), name, image);
}

juce::Image renderWith(int width, int height, float scale, const std::function<void(juce::Graphics&)>& paint,
                       const juce::String& pictureName)
{
    // A component of zero size still gets an image of one pixel. Otherwise 334 units at scale 2
    // become 668 pixels.
    juce::Image image(juce::Image::RGB, juce::jmax(1, juce::roundToInt((float) width * scale)),
                      juce::jmax(1, juce::roundToInt((float) height * scale)), true,
                      juce::SoftwareImageType());
    {
        // The inner block ends the graphics context, and with it the drawing, before the image is
        // saved and returned.
        juce::Graphics g(image);
        // Filled before the scale is applied, so the paper covers the whole image whatever the
        // scale.
        g.fillAll(zwui::palette::paper);
        g.addTransform(juce::AffineTransform::scale(scale));
        paint(g);
    }
    savePicture(image, pictureName);
    return image;
}

juce::Image render(juce::Component& component, const juce::String& pictureName, float scale)
{
    return renderWith(component.getWidth(), component.getHeight(), scale,
                      [&component](juce::Graphics& g) { component.paintEntireComponent(g, true); }, pictureName);
}

juce::Colour pixelAt(const juce::Image& image, float x, float y, float scale)
{
    // Rounds down to the pixel that contains the point: 1.3 at scale 2 is 2.6, so column 2.
    return image.getPixelAt((int) std::floor(x * scale), (int) std::floor(y * scale));
}

juce::Colour farthestFrom(const juce::Image& image, juce::Rectangle<int> area, juce::Colour background)
{
    juce::Colour best = background;
    // Starts below any real distance, so the first pixel always replaces the background. An area
    // that misses the image returns the background itself. On a tie the first pixel found, row by
    // row, stays.
    int bestDistance = -1;
    area = area.getIntersection(image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = image.getPixelAt(x, y);
            const int d = distance(c, background);
            if (d > bestDistance)
            {
                best = c;
                bestDistance = d;
            }
        }
    return best;
}

juce::MouseEvent mouseEvent(juce::Component& component, juce::Point<float> position, juce::ModifierKeys mods,
                            juce::Point<float> downPosition, int clicks)
{
    const auto now = juce::Time::getCurrentTime();
    // The component is both the receiver and the origin of the event. The last argument marks a
    // drag, which holds as soon as the position differs from where the button went down.
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                            juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                            juce::MouseInputSource::defaultTiltY, &component, &component, now, downPosition, now,
                            clicks, position != downPosition);
}

void click(juce::Component& component)
{
    const auto centre = component.getLocalBounds().getCentre().toFloat();
    const juce::ModifierKeys left(juce::ModifierKeys::leftButtonModifier);
    component.mouseDown(mouseEvent(component, centre, left, centre));
    // The release carries no modifiers, since the button is no longer held. The position is
    // unchanged, so it counts as a click and not as a drag.
    component.mouseUp(mouseEvent(component, centre, juce::ModifierKeys(), centre));
}

Stage::Stage(int width, int height)
{
    parent.setSize(width, height);
    // Children without a look of their own inherit this one, so add needs no further setup.
    parent.setLookAndFeel(&lookAndFeel());
}

Stage::~Stage()
{
    // Detaches the children without deleting them, as they belong to the test.
    parent.removeAllChildren();
    parent.setLookAndFeel(nullptr);
}

void Stage::add(juce::Component& child, juce::Rectangle<int> bounds)
{
    parent.addAndMakeVisible(child);
    // The bounds are set after the child has joined the parent, so a layout triggered by the
    // resize already finds the toolkit's look.
    child.setBounds(bounds);
}

} // namespace zwuitest
