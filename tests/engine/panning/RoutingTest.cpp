#include "Routing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

using namespace orvane;

namespace
{
// A channel by its name, or "#n" for index n past the layout's end.
int channelIndex(int kind, const std::string& name)
{
    if (name[0] == '#')
        return std::stoi(name.substr(1));
    for (int c = 0; c < channelCount(kind); ++c)
        if (name == channelName(kind, c))
            return c;
    ADD_FAILURE() << "no channel " << name << " in layout " << kind;
    return 0;
}
} // namespace

// Each case is checked twice: the weights a tap's routing maps to, and the
// per-sample sources computed from an impulse on each input in turn.
TEST(Routing, WhichInputsATapHears)
{
    const double r2 = 1.0 / std::sqrt(2.0);
    const double r3 = 1.0 / std::sqrt(3.0);
    const double r5 = 1.0 / std::sqrt(5.0);
    const double r7 = 1.0 / std::sqrt(7.0);
    const double r11 = 1.0 / std::sqrt(11.0);

    struct Case
    {
        int kind, numChannels, routing;
        std::map<std::string, double> heard; // every other input 0
    };
    const Case cases[] {
        { mono, 1, routeAll, { { "M", 1 } } },
        { stereo, 2, routeAll, { { "L", r2 }, { "R", r2 } } },
        { stereo, 2, routeFront, { { "L", r2 }, { "R", r2 } } },
        { stereo, 2, routeSurround, {} },
        { stereo, 2, routeHeight, {} },                       // no height speakers: silence
        { stereo, 2, routeChannel1, { { "L", 1 } } },
        { stereo, 2, 6, {} },                                 // CH3 does not exist in stereo
        { stereo, 4, routeAll, { { "L", 0.5 }, { "R", 0.5 }, { "#2", 0.5 }, { "#3", 0.5 } } }, // extra channels count as front speakers
        { surround51, 6, routeAll, { { "L", r5 }, { "R", r5 }, { "C", r5 }, { "Ls", r5 }, { "Rs", r5 } } },
        { surround51, 6, routeFront, { { "L", r3 }, { "R", r3 }, { "C", r3 } } },
        { surround51, 6, routeSurround, { { "Ls", r2 }, { "Rs", r2 } } },
        { surround51, 6, 7, {} },                             // CH4 is the LFE: never routed
        { surround51, 6, 8, { { "Ls", 1 } } },
        { surround51, 6, routeHeight, {} },
        { surround71, 8, routeSurround, { { "Lss", r2 }, { "Rss", r2 } } }, // rears are not surrounds
        { surround71, 8, 10, { { "Lrs", 1 } } },
        { surround712, 10, routeHeight, { { "Lts", r2 }, { "Rts", r2 } } },
        { surround714, 12, routeHeight, { { "Ltf", 0.5 }, { "Rtf", 0.5 }, { "Ltr", 0.5 }, { "Rtr", 0.5 } } },
        { surround714, 12, 20, { { "Rrs", 1 } } },            // beyond CH12 acts as CH12
        { surround714, 12, -2,                                // below "All" acts as "All"
          { { "L", r11 }, { "R", r11 }, { "C", r11 }, { "Lss", r11 }, { "Rss", r11 }, { "Ltf", r11 },
            { "Rtf", r11 }, { "Ltr", r11 }, { "Rtr", r11 }, { "Lrs", r11 }, { "Rrs", r11 } } },
        { surround712, 8, routeHeight, {} },                  // only the first 8 channels processed
        { surround714, 8, routeHeight, { { "Ltf", r2 }, { "Rtf", r2 } } }, // 7.1.4 puts two heights within the first 8
        { surround714, 8, routeAll, { { "L", r7 }, { "R", r7 }, { "C", r7 }, { "Lss", r7 }, { "Rss", r7 }, { "Ltf", r7 }, { "Rtf", r7 } } },
        { surround714, 8, 14, {} },
    };

    for (const auto& c : cases)
    {
        RoutingWeights expected {};
        for (const auto& [name, w] : c.heard)
            expected[channelIndex(c.kind, name)] = w;

        const auto weights = routingWeights(c.kind, c.numChannels, c.routing);

        RoutingSources sources;
        sources.prepare(c.kind, c.numChannels);
        for (int ch = 0; ch < maxChannels; ++ch)
        {
            const auto where = ::testing::Message() << "layout " << c.kind << " channels " << c.numChannels
                                                    << " routing " << c.routing << " input " << ch;
            EXPECT_NEAR(weights[ch], expected[ch], 1e-12) << where;

            double inputs[maxChannels] {};
            inputs[ch] = 1.0;
            double values[numRoutingSources];
            sources.compute(inputs, values);
            EXPECT_NEAR(values[clampRouting(c.routing)], expected[ch], 1e-12) << where;
        }
    }
}
