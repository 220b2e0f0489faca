/*
 * Streams a ray as text, printing both vectors through Vector3's own operator.
 */
#include "engine/math/ray.h"

#include <ostream>

namespace engine {

std::ostream& operator<<(std::ostream& os, const Ray& ray) {
    return os << "Ray(origin " << ray.origin << ", direction " << ray.direction << ')';
}

}  // namespace engine
