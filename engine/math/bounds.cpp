#include "engine/math/bounds.h"

#include <ostream>

namespace engine {

bool Bounds::IntersectRay(const Ray& ray, float* distance) const {
    // Slab test: clip the ray's parameter range against each pair of faces in turn.
    const Vector3 min = Min(), max = Max();
    float enter = 0.0f;
    float exit = Mathf::Infinity;
    for (int axis = 0; axis < 3; ++axis) {
        const float origin = ray.origin[axis];
        const float direction = ray.direction[axis];
        if (direction == 0.0f) {
            // Parallel to these faces: either always between them or never.
            if (origin < min[axis] || origin > max[axis]) return false;
            continue;
        }
        float t0 = (min[axis] - origin) / direction;
        float t1 = (max[axis] - origin) / direction;
        if (t0 > t1) {
            const float swap = t0;
            t0 = t1;
            t1 = swap;
        }
        enter = Mathf::Max(enter, t0);
        exit = Mathf::Min(exit, t1);
        if (enter > exit) return false;
    }
    if (distance != nullptr) *distance = enter;
    return true;
}

std::ostream& operator<<(std::ostream& os, const Bounds& bounds) {
    return os << "Bounds(center " << bounds.center << ", extents " << bounds.extents << ')';
}

}  // namespace engine
