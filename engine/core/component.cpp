#include "engine/core/component.h"

#include "engine/core/game_object.h"

namespace engine {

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
