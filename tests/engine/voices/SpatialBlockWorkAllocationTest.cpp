/*
 * Runs sixteen 32-sample blocks of spatial voice work and compares the allocation count before and
 * after. In each block the particle cloud makes the positions, the panner and routing take on a
 * channel layout, the voices aim at the particles, and a sample loop mixes the routed input
 * through ramped gains. Objects are built and prepared before the first count, so only the
 * repeated work is measured.
 */
#include "../../support/AllocationCounter.h"
#include "Panner.h"
#include "ParticleCloud.h"
#include "Routing.h"
#include "SpatialVoices.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace orvane;

// Everything the taps and particles voices do per block and per sample, run
// the way the engine runs it, must not touch the allocator.
TEST(SpatialBlockWork, AllocatesNothing)
{
    // Built before counting: the engine owns these as members.
    auto cloud = std::make_unique<ParticleCloud>();
    auto voices = std::make_unique<PannedVoices<maxParticles>>();
    voices->prepare();
    Panner panner;
    RoutingSources routing;
    MotionState motion;
    motion.prepare(48000.0);
    const EngineSettings settings;

    double loopGain = 0.0;
    const std::size_t before = orvane::testing::allocationCount();
    for (int block = 0; block < 16; ++block)
    {
        ParticleSettings s;
        s.particleCount = 100 - block;
        // The pattern changes every block and the distribution every four, so eight blocks pair
        // each of the four patterns with both distributions.
        s.particlePattern = block % 4;
        s.particleDistribution = (block / 4) % 2;
        s.particleFeedback = 0.05 * block;
        cloud->update(s);
        cloud->update(s);
        cloud->generate(s);

        const int kind = block % 6;
        panner.prepare(kind);
        routing.prepare(kind, channelCount(kind));
        motion.setMotion(block % 6, 1.0);
        for (int k = 0; k < cloud->count; ++k)
        {
            const Particle& p = cloud->particles[k];
            voices->azimuth[k] = static_cast<float>(p.azimuth);
            voices->elevation[k] = static_cast<float>(p.elevation);
            voices->aims[k] = aimPan;
        }
        // The lane clock is read 32 samples ahead, at this block's end, so the motion must advance
        // only afterwards.
        voices->aim({ settings, 48000.0, motion.laneClockAhead(32), panner, 32, true, block == 0, false, 0 }, cloud->count);
        motion.advance(32);

        double inputs[maxChannels] { 0.1, -0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.0, 1.1, 1.2 };
        double sources[numRoutingSources];
        for (int sample = 0; sample < 32; ++sample)
        {
            routing.compute(inputs, sources);
            double wet[maxChannels] {};
            for (int k = 0; k < cloud->count; ++k)
                for (int c = 0; c < routing.numChannels(); ++c)
                    wet[c] += (voices->ramps.gains[k][c] += voices->ramps.steps[k][c]) * sources[routeAll];
        }
        loopGain += cloud->recirculationTarget(s.particleFeedback) * cloud->linearGainSum();
    }
    EXPECT_EQ(orvane::testing::allocationCount() - before, 0u);
    EXPECT_GT(loopGain, 0.0);

    // The counter itself works.
    const std::size_t probe = orvane::testing::allocationCount();
    // One allocation for the vector object and one for its ten ints, hence the two expected below.
    auto v = std::make_unique<std::vector<int>>(10);
    EXPECT_GE(orvane::testing::allocationCount() - probe, 2u);
}
