/*
 * Checks the mapping between a routing index from 0 to 119 and an order of five stages, in both
 * directions, and the conversion of raw parameter values to an index.
 */
#include <gtest/gtest.h>

#include <set>

#include "dsp/RoutingOrder.h"

TEST (RoutingOrder, EveryIndexDecodesToADistinctOrderThatEncodesBack)
{
    std::set<dsp::StageOrder> seen;
    for (int index = 0; index < dsp::kNumRoutingOrders; ++index)
    {
        const auto order = dsp::decodeRouting (index);
        std::set<int> stages (order.begin(), order.end());
        EXPECT_EQ (stages.size(), 5u) << index;
        EXPECT_EQ (dsp::encodeRouting (order), index);
        seen.insert (order);
    }
    EXPECT_EQ (seen.size(), 120u);
}

TEST (RoutingOrder, KnownOrders)
{
    EXPECT_EQ (dsp::decodeRouting (0), (dsp::StageOrder { 0, 1, 2, 3, 4 }));
    EXPECT_EQ (dsp::decodeRouting (1), (dsp::StageOrder { 0, 1, 2, 4, 3 }));
    // The orders run lexicographically, so 13 = 0·24 + 2·6 + 0·2 + 1·1 picks entries 0, 2, 0 and 1
    // of the stages still left: 0, 3, 1, 4, then the remaining 2.
    EXPECT_EQ (dsp::decodeRouting (13), (dsp::StageOrder { 0, 3, 1, 4, 2 }));
    EXPECT_EQ (dsp::decodeRouting (27), (dsp::StageOrder { 1, 0, 3, 4, 2 }));
    EXPECT_EQ (dsp::decodeRouting (119), (dsp::StageOrder { 4, 3, 2, 1, 0 }));
    EXPECT_EQ (dsp::routingChoiceText (13), "Sat>PreW>FET>PostW>Opto");
}

TEST (RoutingOrder, RawValuesAreRoundedToNearestEvenAndClamped)
{
    // Ties go to the even neighbour, so 12.5 gives 12 but 13.5 gives 14; NaN has no nearest index
    // and gives 0.
    const struct { float raw; int index; } cases[] {
        { 0.0f, 0 }, { 13.4f, 13 }, { 13.6f, 14 }, { 12.5f, 12 }, { 13.5f, 14 },
        { -3.0f, 0 }, { 119.4f, 119 }, { 500.0f, 119 },
        { std::numeric_limits<float>::quiet_NaN(), 0 }, { std::numeric_limits<float>::infinity(), 119 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (dsp::routingIndexFromRaw (c.raw), c.index) << c.raw;
}
