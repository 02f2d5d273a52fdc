/*
 * Checks the style layer of the toolkit: the role read from a component's properties, the four
 * embedded typefaces, the fonts built on them and the drawing of captions. Font weight and
 * capitals are judged by drawing text into an image and counting the pixels near a palette colour.
 * Two tests rely on the order of the typeface list: regular then bold, first for text fonts, then
 * for figure fonts.
 */
#include "ZwuiTestSupport.h"

#include <gtest/gtest.h>

using namespace zwuitest;

TEST(Style, RoleDefaultsToInk)
{
    juce::TextButton plain, accent;
    accent.getProperties().set("zwRole", "accent");
    // Nothing was set on this button, so a missing zwRole property has to read as "ink".
    EXPECT_EQ(zwui::roleOf(plain), "ink");
    EXPECT_EQ(zwui::roleOf(accent), "accent");
}

// The embedded fonts load, are the families and weights the toolkit asks for,
// and cover everything Latin-1 text needs, including the ellipsis JUCE draws
// when it shortens a text.
TEST(Style, EmbeddedTypefacesCoverLatin1)
{
    struct Expected
    {
        const char* family;
        bool bold;
    };
    const Expected expected[] = { { "Noto Sans JP", false }, { "Noto Sans JP", true },
                                  { "Space Grotesk", false }, { "Space Grotesk", true } };

    const auto& faces = zwui::typefaces();
    juce::String sample;
    // Both loops start one past a space character (0x20 and 0xa0), so the sample holds only
    // characters that should leave a mark.
    for (juce::juce_wchar c = 0x21; c < 0x7f; ++c)
        sample << juce::String::charToString(c);
    for (juce::juce_wchar c = 0xa1; c <= 0xff; ++c)
        if (c != 0xad) // the soft hyphen is invisible by design
            sample << juce::String::charToString(c);
    sample << juce::String::charToString((juce::juce_wchar) 0x2026);

    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        // Fatal on purpose, since the lines below dereference the face.
        ASSERT_NE(faces[(size_t) i], nullptr);
        EXPECT_TRUE(faces[(size_t) i]->getName().startsWith(expected[i].family)) << faces[(size_t) i]->getName();

        for (int k = 0; k < sample.length(); ++k)
            EXPECT_TRUE(faces[(size_t) i]->getNominalGlyphForCodepoint(sample[k]).has_value())
                << "no glyph for U+" << juce::String::toHexString((int) sample[k]);
    }

    // Bold is heavier than regular in both families: more ink for the same word.
    const auto inkOf = [](const juce::Font& font)
    {
        const auto image = renderWith(200, 40, 1.0f, [&](juce::Graphics& g)
        {
            g.setColour(zwui::palette::ink);
            g.setFont(font);
            g.drawText("WET KILL 120", juce::Rectangle<float>(0, 0, 200, 40), juce::Justification::centred);
        });
        return countNear(image, image.getBounds(), zwui::palette::ink, 60);
    };
    // The product is taken before the integer division: if regular gives 100 pixels, bold needs at
    // least 126.
    EXPECT_GT(inkOf(zwui::textFont(20.0f, true)), inkOf(zwui::textFont(20.0f, false)) * 5 / 4);
    EXPECT_GT(inkOf(zwui::figureFont(20.0f, true)), inkOf(zwui::figureFont(20.0f, false)) * 5 / 4);
}

TEST(Style, FontsCarryHeightAndKerning)
{
    const auto font = zwui::textFont(11.5f, true, 0.1f);
    EXPECT_FLOAT_EQ(font.getHeight(), 11.5f);
    EXPECT_FLOAT_EQ(font.getExtraKerningFactor(), 0.1f);
    // Compares pointers, so textFont has to hand out the shared embedded face itself, not merely
    // one of the same name.
    EXPECT_EQ(font.getTypefacePtr(), zwui::typefaces()[1]);
    EXPECT_EQ(zwui::figureFont(13.0f).getTypefacePtr(), zwui::typefaces()[2]);

    // Wider tracking takes more room for the same text.
    EXPECT_GT(juce::GlyphArrangement::getStringWidth(zwui::figureFont(13.0f, false, 0.2f), "DETAIL"),
              juce::GlyphArrangement::getStringWidth(zwui::figureFont(13.0f), "DETAIL") + 5.0f);
}

// A caption is the text in capitals.
TEST(Style, CaptionIsUpperCase)
{
    const auto draw = [](const juce::String& text, float boxWidth, const juce::String& picture)
    {
        return renderWith(200, 20, 2.0f, [&](juce::Graphics& g)
        {
            zwui::drawCaption(g, text, { 60.0f, 0.0f, boxWidth, 20.0f }, juce::Justification::centred,
                              zwui::palette::inkSoft, 11.5f);
        }, picture);
    };
    const auto lower = draw("room size", 80.0f, "caption_lower");
    const auto upper = draw("ROOM SIZE", 80.0f, "caption_upper");

    // The same glyphs at the same place give exactly equal counts, so no tolerance is needed.
    EXPECT_EQ(countNear(lower, lower.getBounds(), zwui::palette::inkSoft, 8),
              countNear(upper, upper.getBounds(), zwui::palette::inkSoft, 8));
    // Without this, two blank pictures would pass the comparison above.
    EXPECT_GT(countNear(upper, upper.getBounds(), zwui::palette::inkSoft, 8), 50);
}
