/*
 * Turns a typed or a saved height into whole centimetres within the shared limits. ParseHeight
 * trims the text, takes off one sign, checks the digits and only then converts, so the caller can
 * tell text that is no integer from a number outside the limits. StoredPlayerHeight holds the
 * saved value to the same limits.
 */
#include "game/setup/height_entry.h"

#include <charconv>
#include <limits>

#include "engine/core/debug.h"
#include "engine/core/format.h"
#include "engine/storage/settings_store.h"
#include "game/setup/stored_preferences.h"

namespace Vexa {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

}  // namespace

HeightEntry ParseHeight(std::string_view text, int& centimetres) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    bool negative = false;
    // from_chars takes no plus sign, so the sign comes off by hand; a second one, as in "--5",
    // then fails the digit check.
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return HeightEntry::NotAnInteger;
    for (char c : text) {
        if (c < '0' || c > '9') return HeightEntry::NotAnInteger;
    }
    // Digits only from here: the one failure left is a number too large for an int.
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return HeightEntry::NotAnInteger;
    if (negative) value = -value;
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return HeightEntry::NotAnInteger;
    // A minus sign ends here, not as a bad integer: "-170" becomes -170 and is out of range.
    if (value < kMinHeightCm || value > kMaxHeightCm) return HeightEntry::OutOfRange;
    centimetres = static_cast<int>(value);
    return HeightEntry::Valid;
}

int StoredPlayerHeight(const engine::Object* context) {
    // A missing key gives the default, which passes the check below without a warning.
    const int stored = engine::StoredSettings::GetInt(kPlayerHeight, kDefaultHeightCm);
    if (stored >= kMinHeightCm && stored <= kMaxHeightCm) return stored;
    engine::Debug::LogWarning(
        engine::Format("[HEIGHT SETUP] Stored PlayerHeight {0} is outside {1}-{2} cm. Using {3}.",
                       stored, kMinHeightCm, kMaxHeightCm, kDefaultHeightCm),
        context);
    return kDefaultHeightCm;
}

}  // namespace Vexa
