/*
 * Formats numbers, text and enums the way composite strings such as "{0,8:F2}" ask for. Format
 * scans the string and has FormatArg::AppendTo write each argument straight onto the output, then
 * pads it. Numbers that need rounding or layout become a Number, decimal digits with a scale,
 * which RoundAt cuts to length before an Append function or WritePicture lays it out. Floating
 * values use the shortest round-trip digits for R and for G without a precision, and exact digits
 * for the rest. Malformed formats throw std::invalid_argument, and no state is kept between calls.
 */
#include "engine/core/format.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <climits>
#include <cmath>
#include <stdexcept>

namespace engine {

namespace {

// Past this a precision or alignment is a typo, and honouring it would allocate a huge string.
constexpr int kMaxPrecision = 999;
constexpr int kMaxAlignment = 1'000'000;

// The shortest round-trip text switches to exponent notation once the decimal exponent passes
// this many digits, as the invariant culture does ("1E+15" for a double, "1E+07" for a float).
constexpr int kDoubleGeneralDigits = 15;
// A float whose shortest text needs more than 7 digits is still printed plainly up to its own
// digit count, since AppendFloating passes the larger of the two: 12345678f gives "12345678",
// while 1e7f gives "1E+07".
constexpr int kFloatGeneralDigits = 7;

[[noreturn]] void BadFormat(std::string_view format, std::string_view why) {
    throw std::invalid_argument("invalid format \"" + std::string(format) +
                                "\": " + std::string(why));
}

[[noreturn]] void BadComposite(std::string_view composite, std::string_view why) {
    throw std::invalid_argument("invalid composite format \"" + std::string(composite) +
                                "\": " + std::string(why));
}

// A decimal value as the formatters consume it: 0.d1d2d3... x 10^scale.
struct Number {
    // The value lies in the digits and scale together, so 3.14 is "314" with scale 1 and 0.05 is
    // "5" with scale -1.
    std::string digits;  // significant digits, no leading or trailing zeros; empty for zero
    int scale = 0;
    bool negative = false;
    // Binary floating point keeps the sign of a value that rounds to zero ("-0.00"); an integer
    // has no negative zero, so it drops it.
    bool floating = false;

    char DigitAt(std::size_t index) const { return index < digits.size() ? digits[index] : '\0'; }
};

void TrimTrailingZeros(std::string& digits) {
    while (!digits.empty() && digits.back() == '0') digits.pop_back();
}

Number IntegerNumber(std::uint64_t magnitude, bool negative) {
    Number number;
    number.negative = negative;
    if (magnitude != 0) {
        char buffer[24];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude);
        number.digits.assign(buffer, result.ptr);
        // The scale is taken before the zeros are trimmed, because they still count towards the
        // magnitude: 1200 has four digits, so scale 4, and is then cut to "12".
        number.scale = static_cast<int>(number.digits.size());
        TrimTrailingZeros(number.digits);
    }
    return number;
}

// Every digit of the binary value. Rounding decisions are made on these, not on an already
// rounded text, so 2.675f (really 2.67499995...) gives "2.67" and 1.125f gives "1.13".
Number ExactNumber(double value) {
    Number number;
    number.floating = true;
    number.negative = std::signbit(value);
    const double magnitude = std::fabs(value);
    if (magnitude == 0.0) return number;

    // A binary fraction with its lowest set bit at 2^-k has exactly k decimals, so asking for k
    // fixed decimals yields the exact expansion with no rounding.
    int exponent = 0;
    const double mantissa = std::frexp(magnitude, &exponent);
    // The mantissa lies in [0.5, 1), so scaling by 2^53 gives an integer with no loss. For 0.375,
    // frexp gives 0.75 and exponent -1; bits is 3 * 2^51 with 51 trailing zeros, so lowestBit is
    // -1 - 53 + 51 = -3 and three decimals are printed.
    const auto bits = static_cast<std::uint64_t>(std::ldexp(mantissa, 53));
    const int lowestBit = exponent - 53 + std::countr_zero(bits);
    const int decimals = lowestBit < 0 ? -lowestBit : 0;

    // A double has at most 309 integer digits, so 320 extra characters hold them and the point
    // beside the decimals; to_chars therefore can't run out of room.
    std::string text(static_cast<std::size_t>(decimals) + 320, '\0');
    const auto result = std::to_chars(text.data(), text.data() + text.size(), magnitude,
                                      std::chars_format::fixed, decimals);
    text.resize(static_cast<std::size_t>(result.ptr - text.data()));

    const std::size_t point = text.find('.');
    const std::string_view integer = std::string_view(text).substr(0, point);
    const std::string_view fraction =
        point == std::string::npos ? std::string_view() : std::string_view(text).substr(point + 1);
    if (integer != "0") {
        number.digits.assign(integer);
        number.digits.append(fraction);
        number.scale = static_cast<int>(integer.size());
    } else {
        // The magnitude is not zero, so a nonzero digit is sure to be found. For 0.03125 the
        // fraction is "03125": lead is 1, the digits are "3125" and the scale is -1.
        const std::size_t lead = fraction.find_first_not_of('0');
        number.digits.assign(fraction.substr(lead));
        number.scale = -static_cast<int>(lead);
    }
    TrimTrailingZeros(number.digits);
    return number;
}

// The fewest digits that read back to the same value, of the value's own type.
template <class F>
Number ShortestNumber(F value) {
    Number number;
    number.floating = true;
    number.negative = std::signbit(value);
    const F magnitude = std::fabs(value);
    if (magnitude == F(0)) return number;

    char buffer[64];
    // Called with the value's own type, since that decides how few digits suffice: 0.1f gives
    // 1e-01, but the same value widened to double would give 1.0000000149011612e-01.
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific);
    const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
    const std::size_t e = text.find('e');
    number.digits.assign(1, text[0]);
    if (e > 1) number.digits.append(text.substr(2, e - 2));  // past "d."
    int exponent = 0;
    const char* exponentText = text.data() + e + 1;
    const bool exponentNegative = *exponentText == '-';
    ++exponentText;  // to_chars always writes the exponent's sign
    std::from_chars(exponentText, text.data() + text.size(), exponent);
    // Scientific text has one digit before the point and Number has none, hence the added 1:
    // 1.5e+02 becomes "15" with scale 3.
    number.scale = (exponentNegative ? -exponent : exponent) + 1;
    TrimTrailingZeros(number.digits);
    return number;
}

// Keeps `pos` digits, rounding half away from zero on the digits beyond (which are exact, so
// only a true midpoint or more rounds up). A negative `pos` rounds everything away.
void RoundAt(Number& number, int pos) {
    std::string& digits = number.digits;
    const int count = static_cast<int>(digits.size());
    int kept = std::clamp(pos, 0, count);
    // A negative pos is clamped to 0, so kept no longer equals it and nothing can round up: 0.006
    // at one decimal has scale -2 and pos -1, and becomes zero although its first digit is above
    // 5.
    if (kept == pos && kept < count && digits[static_cast<std::size_t>(kept)] >= '5') {
        while (kept > 0 && digits[static_cast<std::size_t>(kept - 1)] == '9') --kept;
        if (kept > 0) {
            ++digits[static_cast<std::size_t>(kept - 1)];
        } else {
            // Each kept digit was a 9, or none was kept, so the carry makes a new leading digit:
            // 9.96 to one decimal has pos 2 and becomes "1" with scale 2, which is 10.0.
            ++number.scale;
            digits[0] = '1';
            kept = 1;
        }
    } else {
        while (kept > 0 && digits[static_cast<std::size_t>(kept - 1)] == '0') --kept;
    }
    digits.resize(static_cast<std::size_t>(kept));
    // With no digits left the scale is reset, as the writers read it to place the point.
    // AppendStandardNumber relies on this for zero with P, where the scale has just been raised to
    // 2.
    if (kept == 0) {
        if (!number.floating) number.negative = false;
        number.scale = 0;
    }
}

void AppendExponent(std::string& out, int exponent, char letter, int minDigits, bool plusSign) {
    out += letter;
    if (exponent < 0) {
        out += '-';
    } else if (plusSign) {
        out += '+';
    }
    char buffer[16];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, exponent < 0 ? -exponent : exponent);
    const auto length = static_cast<int>(result.ptr - buffer);
    if (length < minDigits) out.append(static_cast<std::size_t>(minDigits - length), '0');
    out.append(buffer, result.ptr);
}

void AppendFixed(std::string& out, const Number& number, int decimals, bool grouped) {
    std::size_t cur = 0;
    if (number.scale > 0) {
        for (int pos = number.scale; pos > 0; --pos) {
            out += cur < number.digits.size() ? number.digits[cur++] : '0';
            // pos - 1 digits are still to come before the point, so a comma falls where a multiple
            // of 3 remains: with scale 4 it follows the first digit, as in 1,234.
            if (grouped && pos > 1 && (pos - 1) % 3 == 0) out += ',';
        }
    } else {
        out += '0';
    }
    if (decimals > 0) {
        out += '.';
        // A negative scale means zeros right after the point: "5" with scale -1 and two decimals
        // writes one zero, then the 5, giving 0.05. The min keeps a tiny value from writing more
        // decimals than asked for.
        const int zeros = number.scale < 0 ? std::min(-number.scale, decimals) : 0;
        out.append(static_cast<std::size_t>(zeros), '0');
        for (int i = zeros; i < decimals; ++i) {
            out += cur < number.digits.size() ? number.digits[cur++] : '0';
        }
    }
}

void AppendScientific(std::string& out, const Number& number, int decimals, char letter) {
    out += number.digits.empty() ? '0' : number.digits[0];
    if (decimals > 0) {
        out += '.';
        for (int i = 1; i <= decimals; ++i) {
            const char digit = number.DigitAt(static_cast<std::size_t>(i));
            out += digit ? digit : '0';
        }
    }
    // The first digit stands before the point, so the exponent is one below the scale; 1234.5 with
    // E2 is rounded to "123" at scale 4 and gives 1.23E+003.
    AppendExponent(out, number.digits.empty() ? 0 : number.scale - 1, letter, 3, true);
}

// Plain digits while the exponent stays within `maxDigits` and above -5, else "d.dddE+xx".
void AppendGeneral(std::string& out, const Number& number, int maxDigits, char letter) {
    int digitPos = number.scale;
    bool scientific = false;
    // A scale of -3 is the smallest still written plainly: 0.0001 stays as it is, while 0.00001
    // has scale -4 and becomes 1E-05. Setting digitPos to 1 puts one digit before the point.
    if (digitPos > maxDigits || digitPos < -3) {
        digitPos = 1;
        scientific = true;
    }
    std::size_t cur = 0;
    if (digitPos > 0) {
        for (; digitPos > 0; --digitPos) {
            out += cur < number.digits.size() ? number.digits[cur++] : '0';
        }
    } else {
        out += '0';
    }
    if (cur < number.digits.size() || digitPos < 0) {
        out += '.';
        out.append(static_cast<std::size_t>(-digitPos), '0');
        out.append(number.digits, cur);
    }
    if (scientific) AppendExponent(out, number.scale - 1, letter, 2, true);
}

char Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

struct Standard {
    char letter = 'G';
    int precision = -1;  // -1 when the format gave none
};

// A standard format is one letter and an optional precision; anything else is a custom picture.
bool ParseStandard(std::string_view format, Standard& standard) {
    standard = Standard{};
    if (format.empty()) return true;
    if (!IsLetter(format[0])) return false;
    if (!std::all_of(format.begin() + 1, format.end(), IsDigit)) return false;
    standard.letter = format[0];
    if (format.size() > 1) {
        standard.precision = 0;
        for (const char c : format.substr(1)) {
            standard.precision = standard.precision * 10 + (c - '0');
            if (standard.precision > kMaxPrecision) BadFormat(format, "precision above 999");
        }
    }
    return true;
}

// E, F, N and P, shared by integers and floating point.
void AppendStandardNumber(std::string& out, Number number, Standard standard,
                          std::string_view format) {
    int precision = standard.precision;
    switch (Upper(standard.letter)) {
        case 'F':
        case 'N':
            if (precision < 0) precision = 2;
            // scale digits lie before the point, so scale + precision is the count to keep:
            // 3.14159 with F2 has scale 1 and keeps 3 digits, "314".
            RoundAt(number, number.scale + precision);
            if (number.negative) out += '-';
            AppendFixed(out, number, precision, Upper(standard.letter) == 'N');
            return;
        case 'E':
            if (precision < 0) precision = 6;
            RoundAt(number, precision + 1);
            if (number.negative) out += '-';
            AppendScientific(out, number, precision, standard.letter);
            return;
        case 'P':
            if (precision < 0) precision = 2;
            // Two more on the scale multiplies by 100 without touching the digits, and comes
            // before the rounding so that precision counts decimals of the percentage: 0.256 gives
            // 25.60 %.
            number.scale += 2;
            RoundAt(number, number.scale + precision);
            if (number.negative) out += '-';
            AppendFixed(out, number, precision, true);
            out += " %";
            return;
        default:
            BadFormat(format, "unknown format letter");
    }
}

// Returns where a section starts: 0 for positive, 1 for negative, 2 for zero values. Quoted text
// and escaped characters are passed over so that a ';' inside them doesn't count. In
// "0.0;(0.0);nil" section 1 starts at 4 and section 2 at 10; a picture with too few sections gives
// 0, its first.
int FindSection(std::string_view format, int section) {
    if (section == 0) return 0;
    std::size_t src = 0;
    while (src < format.size()) {
        const char ch = format[src++];
        switch (ch) {
            case '\'':
            case '"':
                while (src < format.size() && format[src++] != ch) {
                }
                break;
            case '\\':
                if (src < format.size()) ++src;
                break;
            case ';':
                if (--section != 0) break;
                // An empty section falls back to the first one.
                if (src < format.size() && format[src] != ';') return static_cast<int>(src);
                return 0;
            default:
                break;
        }
    }
    return 0;
}

// What one section of a custom picture asks for, read before any digit is written.
struct Picture {
    int section = 0;     // where the section starts in the format
    int digitCount = 0;  // '#' and '0' placeholders
    // Placeholders before the point; -1 until ReadPicture meets a '.' or ends the section, when
    // digitCount takes its place.
    int decimalPos = -1;
    int firstDigit = INT_MAX;  // the first '0', counted in placeholders
    int lastDigit = 0;         // one past the last '0'
    int scaleAdjust = 0;       // '%' multiplies by 100, commas before the point divide by 1000
    bool scientific = false;
    bool thousandSeps = false;
};

// Skips quotes and escapes just as WritePicture does; the two must read a section alike, or the
// placeholder counts won't fit what is written.
Picture ReadPicture(std::string_view format, int section) {
    const std::size_t size = format.size();
    Picture picture;
    picture.section = section;
    int thousandPos = -1;
    int thousandCount = 0;
    for (std::size_t src = static_cast<std::size_t>(section); src < size;) {
        const char ch = format[src++];
        if (ch == ';') break;
        switch (ch) {
            case '#':
                ++picture.digitCount;
                break;
            case '0':
                if (picture.firstDigit == INT_MAX) picture.firstDigit = picture.digitCount;
                ++picture.digitCount;
                picture.lastDigit = picture.digitCount;
                break;
            case '.':
                if (picture.decimalPos < 0) picture.decimalPos = picture.digitCount;
                break;
            case ',':
                if (picture.digitCount > 0 && picture.decimalPos < 0) {
                    if (thousandPos >= 0) {
                        // Commas in a row share one position and are counted; a comma at a later
                        // position proves the earlier ones stood between digits, so they group.
                        // "#,#," therefore both groups and divides by 1000, and "0,," has
                        // thousandCount 2 and divides by a million.
                        if (thousandPos == picture.digitCount) {
                            ++thousandCount;
                            break;
                        }
                        picture.thousandSeps = true;
                    }
                    thousandPos = picture.digitCount;
                    thousandCount = 1;
                }
                break;
            case '%':
                picture.scaleAdjust += 2;
                break;
            case '\'':
            case '"':
                while (src < size && format[src++] != ch) {
                }
                break;
            case '\\':
                if (src < size) ++src;
                break;
            case 'E':
            case 'e':
                // E is an exponent only when a zero follows, with or without a sign; otherwise it
                // is a literal. The loop passes over the zeros so they aren't counted as
                // placeholders.
                if ((src < size && format[src] == '0') ||
                    (src + 1 < size && (format[src] == '+' || format[src] == '-') &&
                     format[src + 1] == '0')) {
                    while (++src < size && format[src] == '0') {
                    }
                    picture.scientific = true;
                }
                break;
            default:
                break;
        }
    }
    if (picture.decimalPos < 0) picture.decimalPos = picture.digitCount;
    if (thousandPos >= 0) {
        // Commas right before the point divide by 1000 each; elsewhere they group.
        if (thousandPos == picture.decimalPos) {
            picture.scaleAdjust -= thousandCount * 3;
        } else {
            picture.thousandSeps = true;
        }
    }
    return picture;
}

// Picks the section for the number's sign, scales and rounds the number to it, and falls to the
// zero section when the rounding leaves nothing.
Picture FitPicture(Number& number, std::string_view format) {
    // An exact zero asks for section 2 at once; a value that only rounds to zero is first read
    // with its sign's section, as its rounding depends on that section's scale and decimals.
    Picture picture = ReadPicture(format, FindSection(format, number.digits.empty() ? 2
                                                              : number.negative     ? 1
                                                                                    : 0));
    if (number.digits.empty()) {
        if (!number.floating) number.negative = false;
        number.scale = 0;
        return picture;
    }
    number.scale += picture.scaleAdjust;
    // A scientific section keeps one digit per placeholder. Otherwise digitCount - decimalPos is
    // the number of decimals: 3.14159 with "0.00" keeps 1 + 3 - 1 = 3 digits.
    RoundAt(number, picture.scientific ? picture.digitCount
                                       : number.scale + picture.digitCount - picture.decimalPos);
    if (number.digits.empty()) {
        const int zeroSection = FindSection(format, 2);
        // RoundAt has left scale 0, so the new section needs no scaling. 0.004 with "0.00;;nil"
        // lands here and prints nil.
        if (zeroSection != picture.section) return ReadPicture(format, zeroSection);
    }
    return picture;
}

// Writes the number through its section's placeholders, literals and exponent.
std::string WritePicture(const Number& number, Picture picture, std::string_view format) {
    const std::size_t size = format.size();
    const int decimalPos = picture.decimalPos;
    // Positions count down towards the point: the unit digit is 1 and the first decimal 0. Zeros
    // are forced from firstDigit down to just above lastDigit. "#,##0.00#" has decimalPos 4,
    // firstDigit 4 - 3 = 1 and lastDigit 4 - 6 = -2, so the unit and two decimals are sure to
    // print.
    const int firstDigit = picture.firstDigit < decimalPos ? decimalPos - picture.firstDigit : 0;
    const int lastDigit = picture.lastDigit > decimalPos ? decimalPos - picture.lastDigit : 0;
    bool scientific = picture.scientific;
    int digitPos = scientific ? decimalPos : std::max(number.scale, decimalPos);
    // adjust is how many integer digits exceed the placeholders or, when negative, how many
    // placeholders go by before the first digit: 12345 in "#,##0" gives 1, and 5 gives -3. An
    // exponent absorbs the difference, so it is 0 there.
    int adjust = scientific ? 0 : number.scale - decimalPos;
    // Group separators follow integer positions 3, 6, 9... below the count of printed digits.
    const int groupLimit = std::max(firstDigit, digitPos + std::min(adjust, 0));

    std::string text;
    // Section 0 alone gets an automatic sign; a negative section writes its own marks. Scale 0 is
    // left to the end, when it's known whether anything was printed.
    if (number.negative && picture.section == 0 && number.scale != 0) text += '-';
    const auto groupAfterDigit = [&] {
        if (picture.thousandSeps && digitPos > 1 && (digitPos - 1) % 3 == 0 &&
            digitPos - 1 < groupLimit) {
            text += ',';
        }
    };
    std::size_t cur = 0;
    bool decimalWritten = false;

    for (std::size_t src = static_cast<std::size_t>(picture.section); src < size;) {
        const char ch = format[src++];
        if (ch == ';') break;
        // The point triggers this too, since ".0" has no placeholder before it: 12.5 writes 12
        // here and then .5.
        if (adjust > 0 && (ch == '#' || ch == '0' || ch == '.')) {
            // More integer digits than placeholders: the first placeholder takes the excess.
            for (; adjust > 0; --adjust, --digitPos) {
                text += cur < number.digits.size() ? number.digits[cur++] : '0';
                groupAfterDigit();
            }
        }
        switch (ch) {
            case '#':
            case '0': {
                char digit = '\0';
                // Placeholders in front of the number's first digit print a zero only from
                // firstDigit down: 5 in "000" has adjust -2 and writes two zeros before the 5,
                // while "###" leaves both blank.
                if (adjust < 0) {
                    ++adjust;
                    digit = digitPos <= firstDigit ? '0' : '\0';
                } else if (cur < number.digits.size()) {
                    digit = number.digits[cur++];
                } else {
                    // The digits have run out; zeros go on only while the position is above
                    // lastDigit, so 1.5 in "0.00#" gives 1.50.
                    digit = digitPos > lastDigit ? '0' : '\0';
                }
                if (digit != '\0') {
                    text += digit;
                    groupAfterDigit();
                }
                --digitPos;
                break;
            }
            case '.':
                if (digitPos != 0 || decimalWritten) break;
                // An optional point appears only if decimals follow: "0.##" gives 3 for 3 and 3.5
                // for 3.5.
                if (lastDigit < 0 ||
                    (decimalPos < picture.digitCount && cur < number.digits.size())) {
                    text += '.';
                    decimalWritten = true;
                }
                break;
            case ',':
                break;
            case '\'':
            case '"':
                while (src < size && format[src] != ch) text += format[src++];
                if (src < size) ++src;
                break;
            case '\\':
                if (src < size) text += format[src++];
                break;
            case 'E':
            case 'e': {
                if (!scientific) {
                    // A second exponent, or one without digits, is plain text.
                    text += ch;
                    if (src < size && (format[src] == '+' || format[src] == '-')) {
                        text += format[src++];
                    }
                    while (src < size && format[src] == '0') text += format[src++];
                    break;
                }
                bool plusSign = false;
                int zeros = 0;
                if (src < size && format[src] == '0') {
                    ++zeros;
                } else if (src + 1 < size && format[src] == '+' && format[src + 1] == '0') {
                    plusSign = true;
                } else if (!(src + 1 < size && format[src] == '-' && format[src + 1] == '0')) {
                    text += ch;
                    break;
                }
                while (++src < size && format[src] == '0') ++zeros;
                // The digits fill decimalPos places before the point, and the exponent makes up
                // the rest: 1234 in "0.00E+00" is rounded to "123" with scale 4, so the exponent
                // is 4 - 1 = 3 and the text 1.23E+03.
                const int exponent = number.digits.empty() ? 0 : number.scale - decimalPos;
                AppendExponent(text, exponent, ch, std::min(zeros, 10), plusSign);
                scientific = false;
                break;
            }
            default:
                text += ch;
                break;
        }
    }
    // Scale 0 covers both -0.5 and a negative value rounded to zero, so the sign held back above
    // is put in front here.
    if (number.negative && picture.section == 0 && number.scale == 0 && !text.empty()) {
        text.insert(0, 1, '-');
    }
    return text;
}

// A custom picture such as "#,##0.00;(#,##0.00);zero". A negative value that rounds to zero keeps
// its sign when the value is binary floating point ("-0.00" for -0.001 with "0.00"), matching the
// standard F format, unless a zero section takes over; a picture that prints nothing at all
// (like "#" of -0.4) prints no lone sign either.
void AppendCustom(std::string& out, Number number, std::string_view format) {
    const Picture picture = FitPicture(number, format);
    out += WritePicture(number, picture, format);
}

void AppendFloating(std::string& out, double value, const float* single, std::string_view format) {
    if (std::isnan(value)) {
        out += "NaN";
        return;
    }
    if (std::isinf(value)) {
        out += value < 0 ? "-Infinity" : "Infinity";
        return;
    }
    Standard standard;
    if (!ParseStandard(format, standard)) {
        AppendCustom(out, ExactNumber(value), format);
        return;
    }
    const bool lower = standard.letter >= 'a';
    switch (Upper(standard.letter)) {
        case 'R':
        case 'G':
            // G0 counts as no precision, and R ignores any it is given.
            if (standard.precision <= 0 || Upper(standard.letter) == 'R') {
                // single points to the value as a float when the caller had one; without it 0.1f
                // would print as 0.10000000149011612.
                const Number number = single ? ShortestNumber(*single) : ShortestNumber(value);
                const int general = single ? kFloatGeneralDigits : kDoubleGeneralDigits;
                if (number.negative) out += '-';
                AppendGeneral(out, number,
                              std::max(static_cast<int>(number.digits.size()), general),
                              lower ? 'e' : 'E');
            } else {
                Number number = ExactNumber(value);
                RoundAt(number, standard.precision);
                if (number.negative) out += '-';
                AppendGeneral(out, number, standard.precision, lower ? 'e' : 'E');
            }
            return;
        case 'D':
        case 'X':
            BadFormat(format, "applies to integers only");
        default:
            AppendStandardNumber(out, ExactNumber(value), standard, format);
    }
}

// magnitude and negative serve the decimal formats; bits is the two's complement pattern, read
// only by X.
void AppendInteger(std::string& out, std::uint64_t magnitude, bool negative, std::uint64_t bits,
                   std::string_view format) {
    Standard standard;
    if (!ParseStandard(format, standard)) {
        AppendCustom(out, IntegerNumber(magnitude, negative), format);
        return;
    }
    const bool lower = standard.letter >= 'a';
    // A 64-bit value takes at most 20 decimal or 16 hex digits, so 24 characters are enough for
    // both uses below.
    char buffer[24];
    switch (Upper(standard.letter)) {
        case 'R':
        case 'G':
        case 'D': {
            // D's precision means leading zeros, so only G and R with a precision round: 12345
            // with G3 gives 1.23E+04.
            if (Upper(standard.letter) != 'D' && standard.precision > 0) {
                Number number = IntegerNumber(magnitude, negative);
                RoundAt(number, standard.precision);
                if (number.negative) out += '-';
                AppendGeneral(out, number, standard.precision, lower ? 'e' : 'E');
                return;
            }
            const auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude);
            const auto length = static_cast<int>(result.ptr - buffer);
            if (negative) out += '-';
            // The sign isn't counted in the width, so -42 with D5 gives -00042.
            if (Upper(standard.letter) == 'D' && standard.precision > length) {
                out.append(static_cast<std::size_t>(standard.precision - length), '0');
            }
            out.append(buffer, result.ptr);
            return;
        }
        case 'X': {
            const auto result = std::to_chars(buffer, buffer + sizeof buffer, bits, 16);
            const auto length = static_cast<int>(result.ptr - buffer);
            if (standard.precision > length) {
                out.append(static_cast<std::size_t>(standard.precision - length), '0');
            }
            for (const char* c = buffer; c != result.ptr; ++c) out += lower ? *c : Upper(*c);
            return;
        }
        default:
            AppendStandardNumber(out, IntegerNumber(magnitude, negative), standard, format);
    }
}

// Alignment counts characters, not bytes, so names with accents line up in UI columns.
std::size_t CountCharacters(std::string_view text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        // In UTF-8 the bytes after a character's first have the form 10xxxxxx, so only the other
        // bytes are counted: an e with an acute accent can take two bytes and count as one.
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// Moves pos past the digits. The limit is tested at each digit, so value can't overflow; with no
// digit at pos the result is 0, which is why Format checks for a digit first.
int ParseBoundedNumber(std::string_view composite, std::size_t& pos, int limit,
                       std::string_view what) {
    long long value = 0;
    while (pos < composite.size() && IsDigit(composite[pos])) {
        value = value * 10 + (composite[pos++] - '0');
        if (value > limit) BadComposite(composite, std::string(what) + " is too large");
    }
    return static_cast<int>(value);
}

void SkipSpaces(std::string_view text, std::size_t& pos) {
    while (pos < text.size() && text[pos] == ' ') ++pos;
}

}  // namespace

void FormatArg::AppendTo(std::string& out, std::string_view format) const {
    switch (kind_) {
        case Kind::Bool:
            out += bool_ ? "True" : "False";
            return;
        case Kind::Char:
            out += char_;
            return;
        case Kind::Text:
            out += text_;
            return;
        case Kind::Object:
            out += toString_(object_);
            return;
        case Kind::Float:
            AppendFloating(out, float_, &float_, format);
            return;
        case Kind::Double:
            AppendFloating(out, double_, nullptr, format);
            return;
        case Kind::Signed:
        case Kind::Unsigned:
            break;
    }
    // A named enum prints its name for the general formats and its number for the others.
    if (named_ &&
        (format.empty() || format == "G" || format == "g" || format == "F" || format == "f")) {
        out += text_;
        return;
    }
    // Keeps the value's own bytes_ * 8 bits, so that X of a 4-byte -1 prints 8 letters F instead
    // of 16. Eight bytes are handled apart because shifting a 64-bit value by 64 is undefined.
    const std::uint64_t mask =
        bytes_ >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (bytes_ * 8)) - 1;
    if (kind_ == Kind::Signed) {
        const bool negative = signed_ < 0;
        // Negating as unsigned also works for the lowest 64-bit value, whose positive counterpart
        // doesn't fit the signed type.
        const std::uint64_t magnitude = negative
                                            ? std::uint64_t{0} - static_cast<std::uint64_t>(signed_)
                                            : static_cast<std::uint64_t>(signed_);
        AppendInteger(out, magnitude, negative, static_cast<std::uint64_t>(signed_) & mask, format);
    } else {
        AppendInteger(out, unsigned_, false, unsigned_ & mask, format);
    }
}

std::string Format(std::string_view composite, std::span<const FormatArg> args) {
    // Room for the literal text only: arguments grow it as they need, and a short text (a
    // timer's "mm:ss") stays inside the string with no heap block at all.
    std::string out;
    out.reserve(composite.size());
    const std::size_t size = composite.size();
    std::size_t pos = 0;
    while (pos < size) {
        const char ch = composite[pos];
        if (ch == '}') {
            if (pos + 1 < size && composite[pos + 1] == '}') {
                out += '}';
                pos += 2;
                continue;
            }
            BadComposite(composite, "'}' without a matching '{' (write '}}' for a brace)");
        }
        if (ch != '{') {
            const std::size_t next = std::min(composite.find_first_of("{}", pos), size);
            out.append(composite, pos, next - pos);
            pos = next;
            continue;
        }
        // Tested before an item is parsed, so "{{0}}" prints {0} and uses no argument.
        if (pos + 1 < size && composite[pos + 1] == '{') {
            out += '{';
            pos += 2;
            continue;
        }

        ++pos;
        if (pos >= size || !IsDigit(composite[pos])) {
            BadComposite(composite, "a format item needs an argument index");
        }
        const int index = ParseBoundedNumber(composite, pos, kMaxAlignment, "an index");
        SkipSpaces(composite, pos);
        int alignment = 0;
        if (pos < size && composite[pos] == ',') {
            ++pos;
            SkipSpaces(composite, pos);
            const bool left = pos < size && composite[pos] == '-';
            if (left) ++pos;
            if (pos >= size || !IsDigit(composite[pos])) {
                BadComposite(composite, "an alignment needs a number");
            }
            alignment = ParseBoundedNumber(composite, pos, kMaxAlignment, "an alignment");
            if (left) alignment = -alignment;
            SkipSpaces(composite, pos);
        }
        std::string_view itemFormat;
        if (pos < size && composite[pos] == ':') {
            const std::size_t start = ++pos;
            // The format text runs to the first '}', spaces included, so it can't hold a brace
            // itself, not even a doubled one.
            while (pos < size && composite[pos] != '}') {
                if (composite[pos] == '{') BadComposite(composite, "'{' inside a format item");
                ++pos;
            }
            itemFormat = composite.substr(start, pos - start);
        }
        if (pos >= size) BadComposite(composite, "unclosed format item");
        if (composite[pos] != '}') BadComposite(composite, "unexpected character in a format item");
        ++pos;
        if (static_cast<std::size_t>(index) >= args.size()) {
            BadComposite(composite, "index " + std::to_string(index) + " is out of range for " +
                                        std::to_string(args.size()) + " argument(s)");
        }

        // Marks where this item's text begins, since the argument is written straight onto out;
        // padding is then measured and inserted from here.
        const std::size_t start = out.size();
        try {
            args[static_cast<std::size_t>(index)].AppendTo(out, itemFormat);
        } catch (const std::invalid_argument& error) {
            BadComposite(composite, error.what());
        }
        const std::size_t width = static_cast<std::size_t>(alignment < 0 ? -alignment : alignment);
        const std::size_t length = CountCharacters(std::string_view(out).substr(start));
        // Text longer than the width is left whole. 42 with {0,5} gets three spaces in front, and
        // with {0,-5} three behind.
        if (length < width) {
            if (alignment > 0) {
                out.insert(start, width - length, ' ');
            } else {
                out.append(width - length, ' ');
            }
        }
    }
    return out;
}

std::string ToString(float value) {
    std::string out;
    AppendFloating(out, value, &value, {});
    return out;
}

std::string ToString(double value) {
    std::string out;
    AppendFloating(out, value, nullptr, {});
    return out;
}

std::string ToString(bool value) {
    return value ? "True" : "False";
}

std::string ToString(long long value, std::string_view format) {
    std::string out;
    FormatArg(value).AppendTo(out, format);
    return out;
}

std::string ToString(double value, std::string_view format) {
    std::string out;
    AppendFloating(out, value, nullptr, format);
    return out;
}

std::string ToString(float value, std::string_view format) {
    std::string out;
    AppendFloating(out, value, &value, format);
    return out;
}

std::string ToString(const Vector2& v) {
    // F2 pads as well as rounds, so x = 1 and y = 2.5 give "(1.00, 2.50)".
    return Format("({0:F2}, {1:F2})", v.x, v.y);
}
std::string ToString(const Vector3& v) {
    return Format("({0:F2}, {1:F2}, {2:F2})", v.x, v.y, v.z);
}
std::string ToString(const Vector4& v) {
    return Format("({0:F2}, {1:F2}, {2:F2}, {3:F2})", v.x, v.y, v.z, v.w);
}
std::string ToString(const Quaternion& q) {
    return Format("({0:F5}, {1:F5}, {2:F5}, {3:F5})", q.x, q.y, q.z, q.w);
}
std::string ToString(const Color& c) {
    return Format("RGBA({0:F3}, {1:F3}, {2:F3}, {3:F3})", c.r, c.g, c.b, c.a);
}

}  // namespace engine
