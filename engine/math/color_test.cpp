/*
 * Pins down the colour type's defaults, constants, arithmetic, interpolation, brightness and text
 * form. Comparisons of whole colours go through its approximate equality, so rounding in the last
 * digits does not fail them.
 */
#include "engine/math/color.h"

#include <gtest/gtest.h>

#include <sstream>
#include <type_traits>

namespace engine {
namespace {

// The brace initialisation used throughout relies on this; adding a constructor or a private
// member would break it.
static_assert(std::is_aggregate_v<Color>);

TEST(MathColorTest, DefaultsToOpaqueAndNamedColoursHaveTheirValues) {
    const Color c{0.2f, 0.4f, 0.6f};
    EXPECT_EQ(c.a, 1.0f);
    EXPECT_EQ(Color{}.a, 1.0f);
    EXPECT_EQ(Color::clear.a, 0.0f);
    EXPECT_FLOAT_EQ(Color::yellow.g, 0.92156863f);
    EXPECT_FLOAT_EQ(Color::yellow.b, 0.015686275f);
    EXPECT_EQ(Color::gray, Color::grey);
    EXPECT_EQ(Color::gray.r, 0.5f);
}

TEST(MathColorTest, LerpClampsWhileLerpUnclampedExtrapolates) {
    EXPECT_EQ(Color::Lerp(Color::black, Color::white, 0.25f), (Color{0.25f, 0.25f, 0.25f, 1.0f}));
    EXPECT_EQ(Color::Lerp(Color::black, Color::white, 4.0f), Color::white);
    EXPECT_EQ(Color::Lerp(Color::clear, Color::red, 0.5f), (Color{0.5f, 0.0f, 0.0f, 0.5f}));
    // Each colour channel goes to 0 + 0.5 * 2 = 1, while alpha stays at 1 because both ends are
    // opaque.
    EXPECT_EQ(Color::LerpUnclamped(Color::black, Color::gray, 2.0f), Color::white);
}

TEST(MathColorTest, ArithmeticIsComponentWiseOnAllFourChannels) {
    const Color a{0.5f, 0.25f, 1.0f, 0.5f};
    const Color b{0.5f, 0.5f, 0.5f, 1.0f};
    EXPECT_EQ(a + b, (Color{1.0f, 0.75f, 1.5f, 1.5f}));
    EXPECT_EQ(a - b, (Color{0.0f, -0.25f, 0.5f, -0.5f}));
    EXPECT_EQ(a * b, (Color{0.25f, 0.125f, 0.5f, 0.5f}));
    EXPECT_EQ(a * 2.0f, (Color{1.0f, 0.5f, 2.0f, 1.0f}));
    EXPECT_EQ(2.0f * a, a * 2.0f);
    EXPECT_EQ(a / 2.0f, (Color{0.25f, 0.125f, 0.5f, 0.25f}));
    // Equality is approximate.
    EXPECT_EQ(a, (Color{0.5f + 1e-6f, 0.25f, 1.0f, 0.5f}));
    // Alpha alone is off by 0.01, whose square, 1e-4, is far above the 1e-10 limit.
    EXPECT_NE(a, (Color{0.5f, 0.25f, 1.0f, 0.51f}));
}

TEST(MathColorTest, GrayscaleWeightsGreenMostAndIgnoresAlpha) {
    // The three weights sum to 1, so white keeps full brightness.
    EXPECT_FLOAT_EQ(Color::white.Grayscale(), 1.0f);
    EXPECT_FLOAT_EQ(Color::clear.Grayscale(), 0.0f);
    EXPECT_FLOAT_EQ(Color::red.Grayscale(), 0.299f);
    EXPECT_FLOAT_EQ(Color::green.Grayscale(), 0.587f);
    EXPECT_FLOAT_EQ(Color::blue.Grayscale(), 0.114f);
    EXPECT_FLOAT_EQ((Color{1.0f, 1.0f, 1.0f, 0.0f}).Grayscale(), 1.0f);
}

TEST(MathColorTest, Streams) {
    std::ostringstream out;
    out << Color{1.0f, 0.5f, 0.0f, 0.25f};
    // Default stream formatting drops trailing zeros, hence 1 and not 1.0.
    EXPECT_EQ(out.str(), "RGBA(1, 0.5, 0, 0.25)");
}

}  // namespace
}  // namespace engine
