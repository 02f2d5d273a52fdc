/*
 * Gives the editor tests a real processor and window, and stands in for the host, the audio thread
 * and the mouse. makeProcessor fixes the bus layout, open puts a fresh editor on the desktop, and
 * the remaining helpers act on that pair. The editor must always be closed before its processor is
 * destroyed or replaced. Clicks on a position arrive at once, while button clicks need the message
 * loop to run.
 */
#include "EditorTestSupport.h"

#include "Layouts.h"

namespace edtest
{

juce::AudioChannelSet channelSetOf(int layoutKind)
{
    if (orvane::isAmbisonic(layoutKind))
        return juce::AudioChannelSet::ambisonic(orvane::ambisonicOrder(layoutKind));
    switch (layoutKind)
    {
        case 0: return juce::AudioChannelSet::mono();
        case 2: return juce::AudioChannelSet::create5point1();
        case 3: return juce::AudioChannelSet::create7point1();
        case 4: return juce::AudioChannelSet::create7point1point2();
        case 5: return juce::AudioChannelSet::create7point1point4();
        // Kind 1 lands here, as does any number not listed.
        default: return juce::AudioChannelSet::stereo();
    }
}

juce::String layoutLabel(int layoutKind)
{
    if (orvane::isAmbisonic(layoutKind))
        return "ambisonics-" + juce::String(orvane::ambisonicOrder(layoutKind));
    // The order has to follow the cases of channelSetOf; the clamp keeps the index within the six
    // names.
    const char* names[] { "mono", "stereo", "5.1", "7.1", "7.1.2", "7.1.4" };
    return names[juce::jlimit(0, 5, layoutKind)];
}

// The thread starts inside the initialiser list, so running and blockCount must be declared before
// it in the class. The processor is held by reference and must outlive this object.
AudioThread::AudioThread(ZellwinOrvaneTavrineProcessor& processor)
    : thread([this, &processor] {
          const int numChannels = processor.getTotalNumOutputChannels();
          juce::AudioBuffer<float> buffer(numChannels, 256);
          juce::MidiBuffer midi;
          // A fixed seed gives the same noise, between -0.1 and 0.1, on every run.
          juce::Random random(7);
          while (running)
          {
              // Refilled each time, because processBlock writes its output into the same buffer.
              for (int c = 0; c < numChannels; ++c)
                  for (int i = 0; i < buffer.getNumSamples(); ++i)
                      buffer.setSample(c, i, random.nextFloat() * 0.2f - 0.1f);
              processor.processBlock(buffer, midi);
              ++blockCount;
          }
      })
{
}

AudioThread::~AudioThread()
{
    // Cleared before the join, or the loop would never end and join would wait for ever.
    running = false;
    thread.join();
}

void EditorTest::TearDown()
{
    close();
    if (processor != nullptr)
        processor->releaseResources();
    processor.reset();
}

void EditorTest::makeProcessor(int layoutKind, double sampleRate)
{
    processor = std::make_unique<ZellwinOrvaneTavrineProcessor>();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(channelSetOf(layoutKind));
    layout.outputBuses.add(channelSetOf(layoutKind));
    // The layout has to be settled before prepareToPlay. A failure returns from this helper only,
    // not from the calling test.
    ASSERT_TRUE(processor->setBusesLayout(layout));
    processor->prepareToPlay(sampleRate, 256);
}

// The reference holds until the next open or close. A processor with the default layout is made if
// the test has none.
ZellwinOrvaneTavrineEditor& EditorTest::open(bool expanded)
{
    if (processor == nullptr)
        makeProcessor();
    // With an editor still active, createEditorIfNeeded would hand back that one instead of
    // building a new one in the requested size.
    close();
    processor->setUiExpanded(expanded);
    auto* created = processor->createEditorIfNeeded();
    editor.reset(dynamic_cast<ZellwinOrvaneTavrineEditor*>(created));
    EXPECT_NE(editor, nullptr);
    editor->addToDesktop(0);
    editor->setVisible(true);
    editor->refreshFromProcessor();
    return *editor;
}

void EditorTest::close()
{
    editor.reset();
}

void EditorTest::setPlain(const juce::String& id, float value)
{
    if (processor == nullptr)
        makeProcessor();
    auto* p = processor->parameters.getParameter(id);
    ASSERT_NE(p, nullptr) << id;
    // The host interface takes 0 to 1, so the plain value is converted through the parameter's own
    // range.
    p->setValueNotifyingHost(p->convertTo0to1(value));
}

float EditorTest::plain(const juce::String& id) const
{
    return processor->parameterValue(id);
}

void EditorTest::runBlock(int samples)
{
    const int channels = processor->getTotalNumOutputChannels();
    juce::AudioBuffer<float> buffer(channels, samples);
    buffer.clear();
    juce::MidiBuffer midi;
    processor->processBlock(buffer, midi);
}

void EditorTest::clickAt(juce::Point<int> point)
{
    // Finds the deepest component under the point and calls its mouse handlers directly, with the
    // position in that component's own coordinates.
    auto* target = editor->getComponentAt(point);
    ASSERT_NE(target, nullptr);
    const auto local = target->getLocalPoint(editor.get(), point).toFloat();
    const auto now = juce::Time::getCurrentTime();
    auto event = [&](juce::ModifierKeys mods) {
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), local, mods,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                juce::MouseInputSource::defaultTiltY, target, target, now, local, now, 1, false);
    };
    target->mouseDown(event(juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier)));
    target->mouseUp(event(juce::ModifierKeys()));
}

void EditorTest::click(juce::Button& button)
{
    ASSERT_TRUE(button.isShowing()) << button.getButtonText();
    // Through the button's own click path, as a press would go.
    button.triggerClick();
    // triggerClick only posts the click, so the loop must run before its effect can be seen.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
}

juce::Image EditorTest::render()
{
    // At scale 1 image pixels match editor coordinates, which the pixel probes rely on.
    return editor->createComponentSnapshot(editor->getLocalBounds(), true, 1.0f);
}

void EditorTest::savePicture(const juce::Image& image, const juce::String& name) const
{
    pixels::writePng(juce::File(EDITOR_PICTURE_DIR), name, image);
}

} // namespace edtest
