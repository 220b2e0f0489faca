/*
 * Pins down the text that Format and ToString produce for numbers, strings, enums, objects with
 * their own ToString and the engine's maths types. The number tests are tables: ExpectAll sends
 * rows of composite, argument and expected text through Format with a one-element span. The later
 * tests call Format with several arguments, or ToString with a bare format such as N0, and check
 * that malformed input throws std::invalid_argument. The small types at the top supply the enum
 * and object arguments, and the tests share no state.
 */
#include "engine/core/format.h"

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace format_test_types {

// The values are neither zero-based nor adjacent, so a test that prints Bow as 7 proves the number
// comes from the enum and not from its position.
enum class Weapon { Sword = 1, Bow = 7 };
// Lives in the enum's own namespace so that an unqualified call made elsewhere can find it through
// the argument's type. Moving it out would break that lookup.
std::string_view EnumName(Weapon weapon) {
    return weapon == Weapon::Sword ? "Sword" : "Bow";
}

// Has no EnumName overload, so the tests expect its number, 3, even without the D format.
enum Unnamed { kFirst = 3 };
// The underlying type is char and 65 is the code of a letter in ASCII. The expected text is still
// "65", which catches an enum being printed as a character.
enum class Small : char { kValue = 65 };

// Carries its text in a member ToString, while Tag below relies on a free function. Format has to
// accept both forms, and one test prints them side by side.
struct Score {
    int points;
    std::string ToString() const { return "Score(" + std::to_string(points) + ")"; }
};

struct Tag {
    std::string label;
};
// A free function found through Tag's namespace, for types that have no ToString member.
std::string ToString(const Tag& tag) {
    return "#" + tag.label;
}

}  // namespace format_test_types

namespace engine {
namespace {

using format_test_types::Score;
using format_test_types::Tag;
using format_test_types::Weapon;

// One argument, one item: the table form keeps each expectation on one line.
struct Case {
    std::string_view composite;
    FormatArg arg;
    std::string_view expected;
};

// Each case supplies exactly one argument, so its composite may refer to index 0 and no other.
void ExpectAll(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        // All rows share the one EXPECT_EQ below, so without this trace a failure would not say
        // which composite it came from.
        SCOPED_TRACE(std::string(c.composite));
        EXPECT_EQ(Format(c.composite, std::span<const FormatArg>(&c.arg, 1)), c.expected);
    }
}

// Precision means something different for each letter. D6 counts digits without the sign, so -42
// becomes -000042, and it never cuts a longer number. P multiplies by 100 first, so -12 gives
// -1,200 %. E writes at least three exponent digits where G writes two: 12345 is 1.23E+004 under
// E2 but 1.23E+04 under G3.
TEST(FormatTest, IntegerStandardFormats) {
    ExpectAll({
        {"{0:D6}", 42, "000042"},
        {"{0:D6}", 1234567, "1234567"},
        {"{0:D6}", -42, "-000042"},
        {"{0:d}", 0, "0"},
        {"{0}", std::numeric_limits<std::int64_t>::min(), "-9223372036854775808"},
        {"{0}", std::numeric_limits<std::uint64_t>::max(), "18446744073709551615"},
        {"{0:X}", 255, "FF"},
        {"{0:x4}", 255, "00ff"},
        {"{0:X}", -1, "FFFFFFFF"},  // two's complement at the width of the source type
        {"{0:X}", std::int8_t{-1}, "FF"},
        {"{0:X}", std::int64_t{-1}, "FFFFFFFFFFFFFFFF"},
        {"{0:N0}", 1234567, "1,234,567"},
        {"{0:N}", -1234567, "-1,234,567.00"},
        {"{0:N0}", 123, "123"},
        {"{0:F}", 5, "5.00"},
        {"{0:E2}", 12345, "1.23E+004"},
        {"{0:e0}", 15, "2e+001"},
        {"{0:P}", 1, "100.00 %"},
        {"{0:P0}", -12, "-1,200 %"},
        {"{0:G}", 1234567, "1234567"},
        {"{0:G3}", 12345, "1.23E+04"},
        {"{0:G5}", -123, "-123"},
        {"{0:R}", 77, "77"},
        {"{0}", std::uint8_t{200}, "200"},  // a byte is a number, not a character
    });
}

// The rows on either side of a power of ten fix where plain digits give way to an exponent: 1e14
// is written out and 1e15 is not. For floats, 1e7f takes an exponent while 12345678.0f, of the
// same magnitude, stays plain because it has eight significant digits to show.
TEST(FormatTest, FloatingPointPrintsShortestRoundTrip) {
    ExpectAll({
        {"{0}", 1.65f, "1.65"},
        {"{0}", 0.1f, "0.1"},  // the float's own digits, not those of a widened double
        {"{0}", 1e10f, "1E+10"},
        {"{0}", 1e-5f, "1E-05"},
        {"{0}", 0.0001f, "0.0001"},
        {"{0}", 123456.7f, "123456.7"},
        {"{0}", 12345678.0f, "12345678"},
        {"{0}", 1e7f, "1E+07"},
        {"{0}", -0.0f, "-0"},
        {"{0}", 0.1, "0.1"},
        {"{0}", 0.1 + 0.2, "0.30000000000000004"},
        {"{0}", 1e14, "100000000000000"},
        {"{0}", 1e15, "1E+15"},
        {"{0:g}", 1e20, "1e+20"},
        {"{0}", std::numeric_limits<double>::max(), "1.7976931348623157E+308"},
        {"{0:R}", 2.5f, "2.5"},
        {"{0:F2}", std::numeric_limits<double>::quiet_NaN(), "NaN"},
        {"{0}", std::numeric_limits<float>::infinity(), "Infinity"},
        {"{0:0.0}", -std::numeric_limits<double>::infinity(), "-Infinity"},
    });
    // The direct calls, with no composite around them, must give the same text as a bare {0}.
    EXPECT_EQ(ToString(1.65f), "1.65");
    EXPECT_EQ(ToString(1e10f), "1E+10");
    EXPECT_EQ(ToString(-2.5), "-2.5");
    EXPECT_EQ(ToString(true), "True");
    EXPECT_EQ(ToString(false), "False");
}

// Midpoints round away from zero, judged on the exact binary value: 1.125 and 0.125 are exact
// midpoints, 2.675 (float and double alike) lies just below one.
TEST(FormatTest, FloatingPointStandardFormatsRoundTheExactValue) {
    // Rounding can carry into a new digit, and the rest must follow: 9.96 under E1 becomes 10.0
    // and is rewritten as 1.0E+001. High precision shows the stored value and not the shortest
    // text, so 0.1 under F20 ends in 555, and 1e23 prints the nearest double,
    // 99999999999999991611392.
    ExpectAll({
        {"{0:F2}", 1.125f, "1.13"},
        {"{0:F2}", 2.675f, "2.67"},
        {"{0:F2}", 2.675, "2.67"},
        {"{0:F2}", 0.125, "0.13"},
        {"{0:F2}", -0.125, "-0.13"},
        {"{0:F0}", 2.5, "3"},
        {"{0:F0}", -2.5, "-3"},
        {"{0:F1}", 0.25f, "0.3"},
        {"{0:F}", 3.14159, "3.14"},
        {"{0:F2}", -0.001, "-0.00"},
        {"{0:F2}", 9.999, "10.00"},
        {"{0:F20}", 0.1, "0.10000000000000000555"},
        {"{0:F0}", 1e23, "99999999999999991611392"},
        {"{0:F3}", 5e-324, "0.000"},
        {"{0:E3}", 5e-324, "4.941E-324"},
        {"{0:E}", 1234.5, "1.234500E+003"},
        {"{0:e2}", -0.000123456, "-1.23e-004"},
        {"{0:E}", 0.0, "0.000000E+000"},
        {"{0:E1}", 9.96, "1.0E+001"},
        {"{0:N}", 1234567.891, "1,234,567.89"},
        {"{0:N1}", -1234.56, "-1,234.6"},
        {"{0:N2}", 999.995, "1,000.00"},  // just above the midpoint; the carry opens a group
        {"{0:N2}", 1.005, "1.00"},        // just below it
        {"{0:N0}", 999.5, "1,000"},
        {"{0:P}", 0.125, "12.50 %"},
        {"{0:P0}", 0.125f, "13 %"},
        {"{0:P1}", -0.5, "-50.0 %"},
        {"{0:P}", 12.345, "1,234.50 %"},
        {"{0:G3}", 1234.5, "1.23E+03"},
        {"{0:G3}", 0.0001234, "0.000123"},
        {"{0:G2}", 0.000012, "1.2E-05"},
        {"{0:G2}", 2.25f, "2.3"},
        {"{0:G9}", 0.1f, "0.100000001"},
        {"{0:G17}", 0.1, "0.10000000000000001"},
    });
}

// Zeros are places that are always filled and # places appear only when needed, so 0.5 under #.##
// loses its leading zero. Scaling comes before rounding: 1234567890 under 0,, is divided by 1000
// twice to 1234.56789 and prints 1235. A negative section writes its own sign, so -1.25 becomes
// (1.3) without a minus. Quotes and backslashes turn format characters into plain text, which is
// why the semicolon in "a;b" does not start a section.
TEST(FormatTest, CustomFormats) {
    ExpectAll({
        {"{0:00}", 5, "05"},
        {"{0:00}", 5.5, "06"},
        {"{0:0.00}", 3.14159, "3.14"},
        {"{0:0.00}", 1.125f, "1.13"},
        {"{0:0.00}", 2.675f, "2.67"},
        {"{0:#.##}", 0.5, ".5"},
        {"{0:#.##}", 0.0, ""},
        {"{0:0.#}", 2.0, "2"},
        {"{0:0.0##}", 1.23456, "1.235"},
        {"{0:00.0}", -1.25, "-01.3"},
        {"{0:0}", 0.5, "1"},
        {"{0:#}", 1234, "1234"},
        {"{0:0000}", 123456, "123456"},
        {"{0:#,##0}", 1234567, "1,234,567"},
        {"{0:#,##0.00}", 1234567.891, "1,234,567.89"},
        {"{0:#,#}", 12, "12"},
        {"{0:0,,}", 1234567890, "1235"},  // commas before the point scale by 1000 each
        {"{0:0,.0}", 12345, "12.3"},
        {"{0:0%}", 0.256, "26%"},
        {"{0:0.0%}", 1, "100.0%"},
        {"{0:0.00E+00}", 12345, "1.23E+04"},
        {"{0:0.0e0}", 0.000123, "1.2e-4"},
        {"{0:0E+000}", 0, "0E+000"},
        {"{0:'#'0}", 5, "#5"},
        {"{0:\"a;b\"0}", 5, "a;b5"},
        {"{0:\\#0}", 5, "#5"},
        {"{0:Lv 0}", 3, "Lv 3"},
        {"{0:0.0;(0.0);zero}", 1.25, "1.3"},
        {"{0:0.0;(0.0);zero}", -1.25, "(1.3)"},
        {"{0:0.0;(0.0);zero}", 0, "zero"},
        {"{0:0.0;(0.0);zero}", -0.001, "zero"},  // rounds to zero: the zero section takes over
        {"{0:0;;zero}", -4, "-4"},               // an empty section falls back to the first
        // A negative float that rounds to zero keeps its sign, as the F format does; integers
        // have no negative zero.
        {"{0:0.00}", -0.001, "-0.00"},
        {"{0:0.00}", -0.0, "-0.00"},
        {"{0:0,}", -4, "0"},
        {"{0:#}", -0.4, ""},
    });
}

TEST(FormatTest, CompositeEscapesAlignmentAndArguments) {
    // Doubled braces stand for single ones, so only the last pair here is an item.
    EXPECT_EQ(Format("{{0}} is {0}", 7), "{0} is 7");
    EXPECT_EQ(Format("a}}b{{"), "a}b{");
    EXPECT_EQ(Format("{1} before {0}, {1} again", "x", 2.5f), "2.5 before x, 2.5 again");
    EXPECT_EQ(Format("[{0,5}]", 42), "[   42]");
    EXPECT_EQ(Format("[{0,-5}]", 42), "[42   ]");
    EXPECT_EQ(Format("[{0,6:F1}]", 3.14159), "[   3.1]");
    // Spaces around the index and the alignment are ignored. The value is formatted first, 7 to
    // 07, and then padded to four columns, with the negative width putting the padding on the
    // right.
    EXPECT_EQ(Format("[{0 , -4 :D2}]", 7), "[07  ]");
    // The width is a minimum; longer text is never cut.
    EXPECT_EQ(Format("[{0,2}]", "longer"), "[longer]");
    EXPECT_EQ(Format("[{0,3}]", "\xC3\xA9"), "[  \xC3\xA9]");  // pads by characters, not bytes
    EXPECT_EQ(Format("no items"), "no items");

    const std::string name = "Arena";
    // A number format on a string is ignored and does not throw. The same holds for F2 on a bool
    // in the next check.
    EXPECT_EQ(Format("{0}|{1}|{2:D5}|{3}", name, std::string_view("view"), "text", true),
              "Arena|view|text|True");
    EXPECT_EQ(Format("{0}{1:F2}", 'x', false), "xFalse");
    // A plain {0} gives the enum's name and D its number. The third argument has no name to give,
    // so it prints as 3.
    EXPECT_EQ(Format("{0} {1:D} {2}", Weapon::Bow, Weapon::Bow, format_test_types::kFirst),
              "Bow 7 3");
    EXPECT_EQ(Format("{0}", format_test_types::Small::kValue), "65");
    EXPECT_EQ(Format("{0} {1}", Score{12}, Tag{"boss"}), "Score(12) #boss");

    // An array of FormatArg supplies the argument list itself: its elements are numbered 0 and 1,
    // and it does not count as a single argument.
    const FormatArg args[] = {1, "two"};
    EXPECT_EQ(Format("{1}{0}", args), "two1");
}

// With a single argument, {1} is a well-formed item that points past the end, while most of the
// other rows are broken in their syntax. An exception of another type is not caught here and fails
// the test.
TEST(FormatTest, BadCompositesThrowQuotingTheComposite) {
    for (const std::string_view composite :
         {"{0", "{", "}", "a } b", "{1}", "{}", "{a}", "{-1}", "{0,}", "{0:F2", "{0 x}", "{0:{1}}",
          "{0:Z}", "{0:D2}"}) {
        SCOPED_TRACE(std::string(composite));
        try {
            // One float argument: D applies to integers only.
            (void)Format(composite, 1.5);
            // Reached only when Format returned normally. It records the failure without leaving
            // the loop, so the remaining composites still run.
            ADD_FAILURE() << "no exception";
        } catch (const std::invalid_argument& error) {
            // The message must hold the whole composite in double quotes, so that a log line leads
            // back to the faulty text.
            EXPECT_NE(std::string(error.what()).find("\"" + std::string(composite) + "\""),
                      std::string::npos)
                << error.what();
        }
    }
}

TEST(FormatTest, ToStringWithFormatMatchesComposite) {
    EXPECT_EQ(ToString(1234567LL, "N0"), "1,234,567");
    EXPECT_EQ(ToString(5, "D3"), "005");
    // The width follows the argument's own type, giving four digits for a short, so the value must
    // not be widened to int on the way in.
    EXPECT_EQ(ToString(short{-1}, "X"), "FFFF");
    EXPECT_EQ(ToString(42), "42");
    EXPECT_EQ(ToString(2.5, "F0"), "3");
    EXPECT_EQ(ToString(1.5f, "P0"), "150 %");
    EXPECT_EQ(ToString(0.5f, "#.##"), ".5");
    EXPECT_THROW((void)ToString(1.0, "X"), std::invalid_argument);
    EXPECT_THROW((void)ToString(1LL, "Q"), std::invalid_argument);
    // F is accepted for integers, as the row printing 5 as 5.00 shows, so it is the precision of
    // 1000 that is refused.
    EXPECT_THROW((void)ToString(1LL, "F1000"), std::invalid_argument);
}

// Each type has its own fixed number of places: two for vectors, five for quaternions and three
// for colours. Midpoints round away from zero here too, so 0.125f prints as 0.13.
TEST(FormatMaths, VectorsRotationsAndColoursPrintAsTheGameLogsThem) {
    EXPECT_EQ(Format("{0}", Vector3{1, 2.5f, -3}), "(1.00, 2.50, -3.00)");
    EXPECT_EQ(Format("{0}", Vector2{0.125f, 0}), "(0.13, 0.00)");
    EXPECT_EQ(Format("{0}", Quaternion::identity), "(0.00000, 0.00000, 0.00000, 1.00000)");
    EXPECT_EQ(Format("{0}", Color::red), "RGBA(1.000, 0.000, 0.000, 1.000)");
}

}  // namespace
}  // namespace engine
