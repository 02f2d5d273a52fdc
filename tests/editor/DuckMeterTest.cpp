// The ducking's meter in the knob row: it shows the cut the engine published
// on the next tick, in both sizes.
#include "EditorTestSupport.h"

using edtest::EditorTest;

TEST_F(EditorTest, TheDuckMeterShowsTheCutAsItHappens)
{
    for (bool expanded : { false, true })
    {
        auto& ed = open(expanded);
        EXPECT_TRUE(ed.duckMeter.isShowing());
        EXPECT_TRUE(ed.duckDepthKnob.isShowing());
        EXPECT_EQ(ed.duckThresholdKnob.isShowing(), expanded);
        EXPECT_EQ(ed.duckRecoveryKnob.isShowing(), expanded);

        processor->displayState.duckReductionDb.store(-9.04f);
        ed.refreshFromProcessor();
        EXPECT_FLOAT_EQ(ed.duckMeter.getReductionDb(), -9.0f);
        processor->displayState.duckReductionDb.store(0.0f);
        ed.refreshFromProcessor();
        EXPECT_EQ(ed.duckMeter.getReductionDb(), 0.0f);
    }
    // The bar spans the depth's whole travel, whatever is published.
    struct Case { float db, fill; };
    for (const auto c : { Case { 0.0f, 0.0f }, Case { -10.0f, 0.25f }, Case { -40.0f, 1.0f }, Case { -55.0f, 1.0f },
                          Case { 3.0f, 0.0f }, Case { std::nanf(""), 0.0f } })
        EXPECT_FLOAT_EQ(DuckMeter::fillFor(c.db), c.fill) << c.db;
}
