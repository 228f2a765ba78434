// Shift of arrays of doubles, in place and into a second array.
#include "analysis.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

TEST(Shift, MovesByPlacesAndZeroesWhatFallsFree) {
    // Positive places move elements toward higher indexes and negative toward lower; freed slots
    // become 0, and a shift by the count or more, including INT_MIN and INT_MAX, clears all.
    // Results must match when shifting in place too.
    const std::vector<double> in{1, 2, 3, 4, 5};
    struct Case {
        int places;
        std::vector<double> expected;
    } cases[] = {
        {0, {1, 2, 3, 4, 5}},       {-2, {3, 4, 5, 0, 0}},      {2, {0, 0, 1, 2, 3}},
        {-4, {5, 0, 0, 0, 0}},      {5, {0, 0, 0, 0, 0}},       {-6, {0, 0, 0, 0, 0}},
        {INT_MIN, {0, 0, 0, 0, 0}}, {INT_MAX, {0, 0, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        std::vector<double> out(5, -1.0);
        EXPECT_EQ(Shift(in.data(), 5, c.places, out.data()), 0);
        EXPECT_EQ(out, c.expected) << c.places;
        std::vector<double> inPlace = in;
        EXPECT_EQ(Shift(inPlace.data(), 5, c.places, inPlace.data()), 0);
        EXPECT_EQ(inPlace, c.expected) << c.places << " in place";
    }
}

TEST(Shift, RefusesMissingArraysAndNegativeCounts) {
    // Null arrays and negative counts return -1; a zero count succeeds and leaves the array as it
    // was.
    double a[2] = {1, 2};
    EXPECT_EQ(Shift(nullptr, 2, 1, a), -1);
    EXPECT_EQ(Shift(a, 2, 1, nullptr), -1);
    EXPECT_EQ(Shift(a, -1, 1, a), -1);
    EXPECT_EQ(Shift(a, 0, 1, a), 0);
    EXPECT_EQ(a[0], 1);
}

} // namespace
