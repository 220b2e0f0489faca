/*
 * Checks that one VEXA_ENUM_CLASS declaration gives both a working scoped enum and a registry
 * entry that Find, EnumName and Format all draw on.
 */
#include "engine/scene/enum_class.h"

#include <cstdint>
#include <stdexcept>

#include <gtest/gtest.h>

#include "engine/core/format.h"
#include "engine/scene/type_registry.h"

namespace engine {
namespace {

// 200 fits an unsigned byte but not a signed one, and the gaps show that numbers are not
// positions.
VEXA_ENUM_CLASS(Stance, std::uint8_t, (Idle, 0), (Guard, 3), (Lunge, 200));
static_assert(static_cast<int>(Stance::Lunge) == 200 && sizeof(Stance) == 1,
              "the declared numbers and underlying type are kept");

TEST(EnumClass, DeclaresTheEnumeratorsAndRegistersTheirNamesOnce) {
    const auto* names = EnumRegistry::Get().Find(typeid(Stance));
    ASSERT_NE(names, nullptr);
    const std::vector<std::pair<std::string, int>> expected{
        {"Idle", 0}, {"Guard", 3}, {"Lunge", 200}};
    EXPECT_EQ(*names, expected);
    EXPECT_EQ(EnumName(Stance::Guard), "Guard");
    // No enumerator has the number 7.
    EXPECT_EQ(EnumName(static_cast<Stance>(7)), "?");
    EXPECT_EQ(Format("{0}", Stance::Lunge), "Lunge");
    EXPECT_THROW(detail::RegisterEnumClass(typeid(Stance), {{"Other", 1}}), std::logic_error);
}

}  // namespace
}  // namespace engine
