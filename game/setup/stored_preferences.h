#pragma once

namespace Vexa {

// The stored settings the set-up scenes write and the hub and the fight read back: one spelling
// for every reader, so that a renamed key cannot leave one scene reading nothing.
inline constexpr const char* kLanguageInt = "SelectedLanguageInt";
inline constexpr const char* kLanguageStr = "SelectedLanguageStr";
inline constexpr const char* kPlayerHeight = "PlayerHeight";

}  // namespace Vexa
