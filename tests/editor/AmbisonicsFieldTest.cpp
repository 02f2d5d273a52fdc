// The window on an Ambisonics track: the field is named by its order
// wherever the window names the format, the channel voices go by their
// virtual 7.1.4 speakers, and the top view shows directions without
// pretending there are speakers in the room.
#include "EditorTestSupport.h"
#include "InkRecorder.h"
#include "Layouts.h"
#include "Readouts.h"
#include "TopView.h"

#include <cmath>

using edtest::EditorTest;
using edtest::distance;

namespace
{
const juce::String dot = juce::String::fromUTF8("\xc2\xb7");

// The glyphs a caption puts ink on: drawCaption upper-cases it, and spaces
// leave none.
int inkedGlyphs(const juce::String& caption)
{
    return caption.removeCharacters(" ").length();
}

std::vector<edtest::InkedText> textsOf(ZellwinOrvaneTavrineEditor& ed, juce::Image& picture)
{
    picture = juce::Image(juce::Image::RGB, ed.getWidth(), ed.getHeight(), true);
    edtest::InkRecorder recorder(picture);
    {
        juce::Graphics g(recorder);
        ed.paint(g);
    }
    return recorder.texts;
}
} // namespace

TEST(ReadoutFormats, OrdinalsTakeTheirEnglishSuffixes)
{
    const std::pair<int, const char*> cases[] { { 1, "1st" },   { 2, "2nd" },   { 3, "3rd" },   { 4, "4th" },
                                                { 7, "7th" },   { 11, "11th" }, { 12, "12th" }, { 13, "13th" },
                                                { 21, "21st" }, { 22, "22nd" }, { 23, "23rd" }, { 111, "111th" } };
    for (const auto& [n, expected] : cases)
        EXPECT_EQ(readouts::ordinal(n), expected) << n;
}

TEST_F(EditorTest, EachAmbisonicsOrderIsNamedWhereTheFormatIs)
{
    struct Case
    {
        int layout;
        const char* format;
        int channels;
        const char* channelSet;
    };
    // 7.1.4 keeps its names: only a field is named by its order.
    const Case cases[] {
        { orvane::surround714, "7.1.4", 12, "7.1.4 channel set" },
        { orvane::ambisonicLayout(1), "Ambisonics, 1st order", 4, "virtual 7.1.4 channel set" },
        { orvane::ambisonicLayout(2), "Ambisonics, 2nd order", 9, "virtual 7.1.4 channel set" },
        { orvane::ambisonicLayout(3), "Ambisonics, 3rd order", 16, "virtual 7.1.4 channel set" },
        { orvane::ambisonicLayout(4), "Ambisonics, 4th order", 25, "virtual 7.1.4 channel set" },
        { orvane::ambisonicLayout(5), "Ambisonics, 5th order", 36, "virtual 7.1.4 channel set" },
        { orvane::ambisonicLayout(6), "Ambisonics, 6th order", 49, "virtual 7.1.4 channel set" },
        { orvane::ambisonicLayout(7), "Ambisonics, 7th order", 64, "virtual 7.1.4 channel set" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.format);
        makeProcessor(c.layout);
        for (bool expanded : { false, true })
        {
            auto& ed = open(expanded);
            const juce::String format(c.format);
            EXPECT_EQ(ed.footerFormatText(),
                      format + "  " + dot + "  48.0 kHz  " + dot + "  " + juce::String(c.channels) + " ch");
            const auto subtitle = ed.brandPanel.getProduct().subtitle;
            EXPECT_EQ(subtitle, c.layout == orvane::surround714 ? "Multichannel " + dot + " 7.1.4" : format);
            EXPECT_LE(juce::GlyphArrangement::getStringWidth(zwui::textFont(10.5f, false, 0.12f),
                                                             subtitle.toUpperCase()),
                      (float) ed.brandPanel.getWidth() - 52.0f)
                << "the subtitle fits its line";
            EXPECT_EQ(ed.channelSetText(), c.channelSet);

            // Twelve channel voices whatever the field's size, named by
            // their (virtual) speakers; the track cannot play to headphones.
            ed.selectPage(channelsPage);
            clickAt(ed.channelRowBounds(11).getCentre());
            EXPECT_EQ(ed.getSelectedChannel(), 11);
            EXPECT_EQ(ed.readoutText().upToFirstOccurrenceOf(" ", false, false), "Rrs");
            if (expanded)
            {
                EXPECT_EQ(ed.countsText(), "16 taps  " + dot + "  100 particles  " + dot + "  12 channels");
            }
            EXPECT_FALSE(ed.headphonesToggle.isEnabled());

            juce::Image picture;
            const auto texts = textsOf(ed, picture);
            const auto footer = std::count_if(texts.begin(), texts.end(), [&](const edtest::InkedText& t) {
                return t.glyphs == inkedGlyphs(ed.footerFormatText())
                       && t.ink.getY() > (float) ed.getHeight() - 60.0f && t.ink.getX() < 270.0f;
            });
            EXPECT_EQ(footer, 1) << "the footer is drawn as named";
        }
        close();
        processor.reset();
    }
}

// On the taps and particles pages the only text the view draws is its
// caption, above the ring; the selected tap's number is drawn in paper on
// its dot. Where speakers would stand no dot shows. On the channels page
// the voices' virtual speakers are drawn faint, and the caption says so.
TEST_F(EditorTest, AFieldsTopViewShowsDirectionsAndNoSpeakers)
{
    struct Case
    {
        int order;
        bool expanded;
        int page;
    };
    const Case cases[] {
        { 3, true, tapsPage },      { 3, true, particlesPage }, { 3, false, particlesPage },
        { 3, true, channelsPage },  { 1, true, tapsPage },      { 7, false, particlesPage },
    };
    const char* pageNames[] { "channels", "taps", "particles" };
    for (const auto& c : cases)
    {
        const int layout = orvane::ambisonicLayout(c.order);
        const auto name = edtest::layoutLabel(layout) + (c.expanded ? "-detail-" : "-compact-") + pageNames[c.page];
        SCOPED_TRACE(name.toStdString());
        makeProcessor(layout);
        setPlain("mode", (float) c.page);
        setPlain("particleCount", 100.0f);
        setPlain("motionType", 5.0f); // float: the cloud spreads round the listener
        for (int t = 0; t < 16; ++t)
            setPlain("tap" + juce::String(t + 1) + "On", t < 6 ? 1.0f : 0.0f);
        runBlock();
        auto& ed = open(c.expanded);
        ed.refreshFromProcessor();

        juce::Image picture;
        const auto texts = textsOf(ed, picture);
        savePicture(render(), "field-" + name);
        const auto area = ed.shownTopViewBounds();
        ASSERT_FALSE(area.isEmpty());
        const auto centre = area.getCentre();
        const float r = topview::ringRadius(area);
        const auto view = topview::paintedArea(area);

        TopViewScene scene;
        scene.snapshot = &ed.getSnapshot();
        scene.page = c.page;
        const auto caption = topview::caption(scene);
        const auto expected = "top view  " + dot + "  " + readouts::formatName(layout)
                              + (c.page == channelsPage ? ", virtual 7.1.4" : "");
        EXPECT_EQ(caption, expected);

        int captions = 0, labels = 0;
        for (const auto& text : texts)
        {
            if (! view.intersects(text.ink))
                continue;
            if (text.ink.getBottom() < centre.y - r)
            {
                EXPECT_EQ(text.glyphs, inkedGlyphs(caption)) << "the caption is drawn whole";
                ++captions;
            }
            else if (c.page == channelsPage)
            {
                EXPECT_LT(text.colour.getFloatAlpha(), 0.7f) << "a virtual speaker's name is faint";
                ++labels;
            }
            else
            {
                EXPECT_EQ(text.colour, zwui::palette::paper) << "only the selected tap's number, at "
                                                             << text.ink.toString();
            }
        }
        EXPECT_EQ(captions, 1);
        EXPECT_EQ(labels, c.page == channelsPage ? 11 : 0) << "the virtual set's names but the LFE's";

        // No solid speaker dot where any 7.1.4 speaker stands.
        for (int i = 0; i < orvane::channelCount(orvane::surround714); ++i)
        {
            const auto speaker = orvane::speakerPosition(orvane::surround714, i);
            if (! speaker.positional)
                continue;
            const auto p = topview::onPlan(centre, speaker.azimuth, speaker.elevation, r - 2.5f);
            const auto pixel = picture.getPixelAt((int) std::floor(p.x), (int) std::floor(p.y));
            EXPECT_GT(distance(pixel, zwui::palette::ink), 100) << orvane::channelName(orvane::surround714, i);
        }
        close();
        processor.reset();
    }
}
