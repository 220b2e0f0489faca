/*
 * Answers a component's name, tag and world from the object it sits on, so gameObject_ must be set
 * first, and holds the installed type-id lookup.
 */
#include "engine/core/component.h"

#include "engine/core/game_object.h"

namespace engine {

namespace detail {
namespace {
RegisteredTypeIdLookup typeIdLookup = nullptr;
}
void SetRegisteredTypeIdLookup(RegisteredTypeIdLookup lookup) {
    typeIdLookup = lookup;
}
int RegisteredTypeId(std::type_index type) {
    // Until a lookup is installed this gives -1, which RegisteredTypeIdOf then caches for good.
    return typeIdLookup ? typeIdLookup(type) : -1;
}
}  // namespace detail

World& Component::world() const {
    return gameObject_->world();
}
const std::string& Component::Name() const {
    return gameObject_->Name();
}
void Component::SetName(std::string name) {
    gameObject_->SetName(std::move(name));
}
const std::string& Component::Tag() const {
    return gameObject_->Tag();
}
bool Component::CompareTag(std::string_view tag) const {
    return gameObject_->CompareTag(tag);
}

}  // namespace engine
