#pragma once

#include <memory>
#include <string>

#include "engine/core/object.h"

namespace engine {

// Base of designer assets (clips, materials, poses, controllers): named data that many objects
// share. Assets are engine objects, so a Ref can point at one, and they live as long as the world
// that loaded them.
class Asset : public Object {
public:
    virtual const char* KindName() const = 0;
};

}  // namespace engine
