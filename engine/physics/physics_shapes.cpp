/*
 * Turns a collider's geometry into a Bullet shape and answers questions about volume, bounds, rays
 * and closest points with its own maths. BuildShape fills the collider's state with the shape, the
 * hull planes and the shared mesh tree. The ray and closest-point queries read that state for
 * convex meshes, as does the ray query for triangle meshes, so building has to come first there;
 * boxes, spheres and capsules are answered from the geometry alone. Those two queries work in the
 * collider's unrotated local space with the mesh scale applied, while the bounds also take a pose.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/physics/physics_internal.h"

namespace engine {

using namespace detail;

namespace {

using Kind = ColliderGeometry::Kind;

// Values other than 0 and 2 mean the Y axis, the same fallback BuildShape uses when it picks a
// capsule class.
Vector3 AxisVector(int axis) {
    return axis == 0 ? Vector3::right : (axis == 2 ? Vector3::forward : Vector3::up);
}

// RayShape divides by these components, so one near zero has to be refused. The absolute value
// lets mirroring through: (-1, 1, 1) is usable.
bool ScaleUsable(const Vector3& s) {
    return Mathf::Abs(s.x) > 1e-6f && Mathf::Abs(s.y) > 1e-6f && Mathf::Abs(s.z) > 1e-6f;
}

// Closest point of triangle abc to p (real-time collision detection's region walk).
Vector3 ClosestOnTriangle(const Vector3& p, const Vector3& a, const Vector3& b, const Vector3& c) {
    const Vector3 ab = b - a, ac = c - a, ap = p - a;
    // d1 to d6 are the offsets of p from each corner, projected on edges ab and ac. Their signs
    // alone decide which corner, edge or face region p falls in, so no square root is needed.
    const float d1 = Vector3::Dot(ab, ap), d2 = Vector3::Dot(ac, ap);
    if (d1 <= 0.0f && d2 <= 0.0f) return a;
    const Vector3 bp = p - b;
    const float d3 = Vector3::Dot(ab, bp), d4 = Vector3::Dot(ac, bp);
    if (d3 >= 0.0f && d4 <= d3) return b;
    // vc is not positive when p lies on or beyond edge ab. With a = (0,0,0), b = (2,0,0), c =
    // (0,2,0) and p = (1,-1,0), d1 = 2, d2 = -2, d3 = -2 and d4 = -2, so vc = -8 and the answer is
    // a + ab * (2 / 4) = (1,0,0).
    const float vc = d1 * d4 - d3 * d2;
    if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f) return a + ab * (d1 / (d1 - d3));
    const Vector3 cp = p - c;
    const float d5 = Vector3::Dot(ab, cp), d6 = Vector3::Dot(ac, cp);
    if (d6 >= 0.0f && d5 <= d6) return c;
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f) return a + ac * (d2 / (d2 - d6));
    const float va = d3 * d6 - d5 * d4;
    // d4 - d3 and d5 - d6 measure how far p has moved along bc from b and back from c, so their
    // ratio places the point on that edge.
    if (va <= 0.0f && (d4 - d3) >= 0.0f && (d5 - d6) >= 0.0f)
        return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    // With corners and edges ruled out, p projects into the face, and va, vb and vc scaled to sum
    // to one are its barycentric weights.
    const float denom = 1.0f / (va + vb + vc);
    return a + ab * (vb * denom) + ac * (vc * denom);
}

// Solves t² + 2bt + c = 0, which holds only for a unit-length d. From (0,0,-5) along +Z towards a
// unit sphere at the origin, b = -5, c = 24 and disc = 1, so t = 4.
bool RaySphere(const Vector3& o, const Vector3& d, const Vector3& center, float r, float& t) {
    const Vector3 m = o - center;
    const float b = Vector3::Dot(m, d);
    const float c = Vector3::Dot(m, m) - r * r;
    // The start is outside the sphere and the ray points away from it.
    if (c > 0.0f && b > 0.0f) return false;
    const float disc = b * b - c;
    if (disc < 0.0f) return false;
    t = -b - Mathf::Sqrt(disc);
    // Only the entry root is considered, so a start inside the sphere gives a negative t and
    // counts as a miss.
    return t >= 0.0f;
}

// Front-facing triangles along a ray in the mesh's own (unscaled) space.
struct MeshRayCallback final : btTriangleCallback {
    // The caller divides origin and direction by the scale, so direction is generally not of unit
    // length here.
    Vector3 origin, direction, scale;
    float flip = 1.0f;  // -1 when the scale mirrors the mesh
    // Must be set to the longest allowed distance before the cast; it then shrinks with each
    // accepted hit, so the nearest one remains whatever order the triangles arrive in.
    float best;
    Vector3 normal;
    int triangle = -1;
    void processTriangle(btVector3* tri, int, int index) override {
        const Vector3 a = FromBt(tri[0]), b = FromBt(tri[1]), c = FromBt(tri[2]);
        const Vector3 e1 = b - a, e2 = c - a;
        // A normal is divided by the scale to stay perpendicular to the scaled surface. Under
        // scale (2,1,1) the edge (1,-1,0) becomes (2,-1,0) and the normal (1,1,0) becomes
        // (0.5,1,0), whose dot product is still 0. A mirroring scale also reverses the winding,
        // which flip undoes.
        const Vector3 n = Vector3::Cross(e1, e2);
        // Seen in the collider's space, through the scale.
        const Vector3 front = Vector3{n.x / scale.x, n.y / scale.y, n.z / scale.z} * flip;
        // Multiplying by the scale undoes the caller's division and gives back the collider-space
        // direction, the same space front is in.
        const Vector3 dirLocal = Vector3::Scale(direction, scale);
        if (Vector3::Dot(dirLocal, front) >= 0.0f) return;  // back face or edge-on
        const Vector3 pv = Vector3::Cross(direction, e2);
        const float det = Vector3::Dot(e1, pv);
        // The ray is nearly parallel to the triangle's plane, or the triangle has almost no area,
        // so the division below would blow up.
        if (Mathf::Abs(det) < 1e-20f) return;
        const float inv = 1.0f / det;
        const Vector3 tv = origin - a;
        // u and v are the hit's weights along e1 and e2; the point is in the triangle when neither
        // is negative and their sum is at most one.
        const float u = Vector3::Dot(tv, pv) * inv;
        if (u < 0.0f || u > 1.0f) return;
        const Vector3 qv = Vector3::Cross(tv, e1);
        const float v = Vector3::Dot(direction, qv) * inv;
        if (v < 0.0f || u + v > 1.0f) return;
        // t needs no conversion: origin/scale + t * direction/scale is the collider-space point at
        // t divided by the scale, so t is already the collider-space distance.
        const float t = Vector3::Dot(e2, qv) * inv;
        if (t < 0.0f || t > best) return;
        best = t;
        // Left unnormalised, since a nearer triangle may still replace it; RayShape normalises the
        // final one.
        normal = front;
        triangle = index;
    }
};

// Bakes the scale into the points, so the hull and its planes share the collider's local space.
// Replaces the contents of planes, unless it returns null for a mesh without vertices.
std::unique_ptr<btConvexHullShape> BuildHull(const Mesh& mesh, const Vector3& scale,
                                             std::vector<Vector4>& planes) {
    std::vector<btScalar> points;
    points.reserve(mesh.Vertices().size() * 3);
    for (const Vector3& v : mesh.Vertices()) {
        const Vector3 p = Vector3::Scale(v, scale);
        points.insert(points.end(), {p.x, p.y, p.z});
    }
    if (points.size() < 3) return nullptr;
    btConvexHullComputer hull;
    hull.compute(points.data(), static_cast<int>(3 * sizeof(btScalar)),
                 static_cast<int>(points.size() / 3), 0.0f, 0.0f);
    auto shape = std::make_unique<btConvexHullShape>();
    // If the hull computation yields no vertices, the shape is made from the raw scaled points
    // instead.
    if (hull.vertices.size() == 0) {
        for (std::size_t i = 0; i < points.size(); i += 3) {
            shape->addPoint(btVector3(points[i], points[i + 1], points[i + 2]), false);
        }
    } else {
        for (int i = 0; i < hull.vertices.size(); ++i) shape->addPoint(hull.vertices[i], false);
    }
    // The points were added with the box update switched off, which avoids recomputing it per
    // point, so it has to be brought up to date once here.
    shape->recalcLocalAabb();
    shape->setMargin(kHullMargin);
    planes.clear();
    for (int f = 0; f < hull.faces.size(); ++f) {
        const btConvexHullComputer::Edge* start = &hull.edges[hull.faces[f]];
        const btConvexHullComputer::Edge* e = start;
        std::vector<Vector3> loop;
        // Follows the face's edges until they return to the first one. The limit of 256 corners
        // keeps the walk finite.
        do {
            loop.push_back(FromBt(hull.vertices[e->getSourceVertex()]));
            e = e->getNextEdgeOfFace();
        } while (e != start && loop.size() < 256);
        if (loop.size() < 3) continue;
        // Newell's method: robust for any convex polygon, whatever its winding.
        Vector3 n = Vector3::zero, centroid = Vector3::zero;
        for (std::size_t i = 0; i < loop.size(); ++i) {
            const Vector3& p = loop[i];
            const Vector3& q = loop[(i + 1) % loop.size()];
            // For the unit square (0,0), (1,0), (1,1), (0,1) in the XY plane the sum is (0,0,2):
            // the length is twice the area and the direction follows the winding.
            n += Vector3{(p.y - q.y) * (p.z + q.z), (p.z - q.z) * (p.x + q.x),
                         (p.x - q.x) * (p.y + q.y)};
            centroid += p;
        }
        centroid /= static_cast<float>(loop.size());
        // A sliver face has no dependable normal, and normalising it would divide by almost
        // nothing.
        if (n.SqrMagnitude() < 1e-20f) continue;
        n = n.Normalized();
        // Point the normal away from the hull's centre.
        Vector3 inside = Vector3::zero;
        for (int i = 0; i < hull.vertices.size(); ++i) inside += FromBt(hull.vertices[i]);
        inside /= static_cast<float>(hull.vertices.size());
        if (Vector3::Dot(n, centroid - inside) < 0.0f) n = -n;
        // Stored as a unit normal and an offset, so points inside satisfy dot(n, p) <= w. A face
        // at x = 2 becomes (1,0,0,2). RayShape and ClosestPointShape both rely on this sign.
        planes.push_back({n.x, n.y, n.z, Vector3::Dot(n, centroid)});
    }
    return shape;
}

}  // namespace

// Returns false with no shape set when the geometry is empty or no hull can be made, so the
// previous shape is gone even on failure.
bool PhysicsBodies::BuildShape(Collider& c) {
    ColliderState& s = c.state_;
    // The shape goes before meshData because a scaled mesh shape points into the tree that
    // meshData keeps alive.
    s.shape.reset();
    s.meshData.reset();
    s.hullPlanes.clear();
    const ColliderGeometry& g = s.geometry;
    // Also protects the cases below, which dereference g.mesh without a check of their own.
    if (ShapeIsEmpty(g)) return false;
    switch (g.kind) {
        case Kind::None:
            return false;
        case Kind::Box: {
            auto box = std::make_unique<btBoxShape>(ToBt(g.halfExtents));
            // Bullet rounds a box's edges by its margin; a centimetre keeps sweeps and the
            // character controller close to the true corners without hurting contact quality.
            const float smallest = std::min({g.halfExtents.x, g.halfExtents.y, g.halfExtents.z});
            // A quarter of the smallest half extent caps the margin on thin boxes: a half extent
            // of 0.02 allows at most 0.005.
            box->setMargin(std::min(kBoxMargin, smallest * 0.25f));
            s.shape = std::move(box);
            break;
        }
        case Kind::Sphere:
            s.shape = std::make_unique<btSphereShape>(g.radius);
            break;
        case Kind::Capsule: {
            // Bullet wants the distance between the cap centres, not the full length. A half
            // height of 1 and a radius of 0.5 give 2 here, while the capsule measures 3 from tip
            // to tip.
            const float height = 2.0f * g.halfHeight;
            if (g.direction == 0) {
                s.shape = std::make_unique<btCapsuleShapeX>(g.radius, height);
            } else if (g.direction == 2) {
                s.shape = std::make_unique<btCapsuleShapeZ>(g.radius, height);
            } else {
                s.shape = std::make_unique<btCapsuleShape>(g.radius, height);
            }
            break;
        }
        case Kind::ConvexMesh: {
            s.shape = BuildHull(*g.mesh, g.meshScale, s.hullPlanes);
            break;
        }
        case Kind::TriangleMesh: {
            const Mesh& mesh = *g.mesh;
            // The cache holds weak references keyed by mesh, so colliders with different scales
            // share one unscaled tree, which is freed when the last of them lets go.
            auto& cached = meshCache_[mesh.InstanceId()];
            std::shared_ptr<TriangleMeshData> data = cached.lock();
            // Rebuilds when the tree has expired, or when the vertex count or the triangle list
            // has changed since it was made.
            if (!data || data->vertices.size() != mesh.Vertices().size() * 3 ||
                data->indices != mesh.Triangles()) {
                data = std::make_shared<TriangleMeshData>();
                for (const Vector3& v : mesh.Vertices())
                    data->vertices.insert(data->vertices.end(), {v.x, v.y, v.z});
                data->indices = mesh.Triangles();
                // Bullet keeps raw pointers into these two arrays, so they must be filled first
                // and not resized afterwards.
                data->arrays = std::make_unique<btTriangleIndexVertexArray>(
                    mesh.TriangleCount(), data->indices.data(), static_cast<int>(3 * sizeof(int)),
                    mesh.VertexCount(), data->vertices.data(),
                    static_cast<int>(3 * sizeof(btScalar)));
                data->bvh =
                    std::make_unique<btBvhTriangleMeshShape>(data->arrays.get(), true, true);
                cached = data;
            } else {
                // Same layout; the vertices may still have moved.
                std::size_t i = 0;
                bool same = true;
                for (const Vector3& v : mesh.Vertices()) {
                    same = same && data->vertices[i] == v.x && data->vertices[i + 1] == v.y &&
                           data->vertices[i + 2] == v.z;
                    i += 3;
                }
                if (!same) {
                    // Emptying the cache entry makes the repeated call take the rebuilding branch,
                    // so it recurses only once. Colliders still holding the old tree keep it until
                    // they are rebuilt.
                    cached.reset();
                    return BuildShape(c);
                }
            }
            // The wrapper refers to the tree by raw pointer and applies the scale on top; storing
            // data in meshData below is what keeps that tree alive.
            s.shape =
                std::make_unique<btScaledBvhTriangleMeshShape>(data->bvh.get(), ToBt(g.meshScale));
            s.meshData = data;
            break;
        }
    }
    if (!s.shape) return false;
    // Lets a Bullet result lead back to the collider. It is a plain address, valid only while the
    // collider stays where it is.
    s.shape->setUserPointer(&c);
    return true;
}

namespace detail {

bool ShapeIsEmpty(const ColliderGeometry& g) {
    constexpr float kTiny = 1e-5f;
    switch (g.kind) {
        case Kind::None:
            return true;
        case Kind::Box:
            // Written as a negated "greater than" so that a NaN extent also counts as empty; the
            // radius test below does the same.
            return !(g.halfExtents.x > kTiny && g.halfExtents.y > kTiny && g.halfExtents.z > kTiny);
        case Kind::Sphere:
        case Kind::Capsule:
            // The half height is not tested: a capsule with none is simply a sphere.
            return !(g.radius > kTiny);
        case Kind::ConvexMesh:
            return !g.mesh || g.mesh->VertexCount() < 3 || !ScaleUsable(g.meshScale);
        case Kind::TriangleMesh:
            return !g.mesh || g.mesh->TriangleCount() == 0 || !ScaleUsable(g.meshScale);
    }
    return true;
}

float ShapeVolume(const ColliderGeometry& g) {
    switch (g.kind) {
        case Kind::Box:
            return 8.0f * g.halfExtents.x * g.halfExtents.y * g.halfExtents.z;
        case Kind::Sphere:
            return 4.0f / 3.0f * Mathf::PI * g.radius * g.radius * g.radius;
        case Kind::Capsule:
            // A cylinder between the cap centres plus two half spheres. Radius 1 and half height 1
            // give π * (2 + 4/3), about 10.47.
            return Mathf::PI * g.radius * g.radius * (2.0f * g.halfHeight + 4.0f / 3.0f * g.radius);
        case Kind::ConvexMesh: {
            if (!g.mesh) return 0.0f;
            // Uses the scaled bounding box as an estimate, so a hull that doesn't fill its box is
            // overstated. The absolute value keeps a mirroring scale from making it negative.
            const Vector3 size = Vector3::Scale(g.mesh->bounds().Size(), g.meshScale);
            return Mathf::Abs(size.x * size.y * size.z);
        }
        // Triangle meshes land here as well and report no volume.
        default:
            return 0.0f;
    }
}

// Tight boxes of our own: Bullet's are looser for turned capsules and grown for hulls.
Bounds ShapeBounds(const ColliderGeometry& g, const Pose& frame) {
    const Quaternion& q = frame.rotation;
    Bounds b;
    b.center = frame.position;
    switch (g.kind) {
        case Kind::Box: {
            const Vector3 ax = q * Vector3{g.halfExtents.x, 0, 0};
            const Vector3 ay = q * Vector3{0, g.halfExtents.y, 0};
            const Vector3 az = q * Vector3{0, 0, g.halfExtents.z};
            // Each world axis sums the reach of all three turned half axes. A box with half
            // extents of 1 turned 45 degrees about Y reaches 0.707 + 0.707 = 1.414 along X and Z.
            b.extents = {Mathf::Abs(ax.x) + Mathf::Abs(ay.x) + Mathf::Abs(az.x),
                         Mathf::Abs(ax.y) + Mathf::Abs(ay.y) + Mathf::Abs(az.y),
                         Mathf::Abs(ax.z) + Mathf::Abs(ay.z) + Mathf::Abs(az.z)};
            return b;
        }
        case Kind::Sphere:
            b.extents = Vector3::one * g.radius;
            return b;
        case Kind::Capsule: {
            // Only one cap centre is needed, as the other is its mirror image. With half height 1
            // and radius 0.5, a Y capsule turned onto X gets extents (1.5, 0.5, 0.5).
            const Vector3 a = q * (AxisVector(g.direction) * g.halfHeight);
            b.extents = Vector3{Mathf::Abs(a.x), Mathf::Abs(a.y), Mathf::Abs(a.z)} +
                        Vector3::one * g.radius;
            return b;
        }
        case Kind::ConvexMesh:
        case Kind::TriangleMesh: {
            if (!g.mesh) return Bounds(frame.position, Vector3::zero);
            const Bounds local = g.mesh->bounds();
            bool first = true;
            for (int i = 0; i < 8; ++i) {
                // The bits of i choose the corner: 5 takes the maximum x, the minimum y and the
                // maximum z. Enclosing turned box corners covers the mesh but can be looser than
                // its vertices.
                const Vector3 corner{i & 1 ? local.Max().x : local.Min().x,
                                     i & 2 ? local.Max().y : local.Min().y,
                                     i & 4 ? local.Max().z : local.Min().z};
                const Vector3 p = frame.position + q * Vector3::Scale(corner, g.meshScale);
                // The box has to start at a corner; growing it from b's initial centre would pull
                // in the frame's position even when the mesh lies away from it.
                if (first) {
                    b = Bounds(p, Vector3::zero);
                    first = false;
                } else {
                    b.Encapsulate(p);
                }
            }
            return b;
        }
        case Kind::None:
            break;
    }
    return Bounds(frame.position, Vector3::zero);
}

// Rays and closest points are worked out here rather than by Bullet: its ray cast and distance
// queries answer for the shape grown or rounded by its margin, within their iteration tolerance,
// and miss the true surface by a millimetre or more (the shape maths tests show where). Where
// Bullet is exact it is still several times slower (bench/physics, shapes_bench.cpp).
bool RayShape(const ColliderGeometry& g, const ColliderState& s, const Vector3& o, const Vector3& d,
              float maxDistance, float& distance, Vector3& normal, int& triangle) {
    // Stays -1 for every shape but a triangle mesh. Distance and normal are written only on a hit,
    // so callers must check the result first.
    triangle = -1;
    switch (g.kind) {
        case Kind::Box: {
            // Bullet's cast reports rays passing up to a millimetre outside as hits.
            const Vector3& e = g.halfExtents;
            if (Mathf::Abs(o.x) <= e.x && Mathf::Abs(o.y) <= e.y && Mathf::Abs(o.z) <= e.z)
                return false;  // starts inside
            // Intersects the ray with the three pairs of faces: tmin is the latest entry and tmax
            // the earliest exit. With half extents of 1, a ray from (-3,0,0) along +X has t1 = 2
            // and t2 = 4, giving distance 2 and normal (-1,0,0).
            float tmin = -Mathf::Infinity, tmax = Mathf::Infinity;
            int axis = -1;
            float side = 1.0f;
            for (int i = 0; i < 3; ++i) {
                const float oi = o[i], di = d[i], ei = e[i];
                // A ray parallel to a pair of faces either misses altogether or is not limited by
                // them; dividing by di would be meaningless.
                if (Mathf::Abs(di) < 1e-12f) {
                    if (Mathf::Abs(oi) > ei) return false;
                    continue;
                }
                float t1 = (-ei - oi) / di, t2 = (ei - oi) / di;
                float s1 = -1.0f;
                // Travelling towards negative values, the ray meets the positive face first, so
                // the times swap and the normal's sign turns.
                if (t1 > t2) {
                    std::swap(t1, t2);
                    s1 = 1.0f;
                }
                if (t1 > tmin) {
                    tmin = t1;
                    axis = i;
                    side = s1;
                }
                tmax = std::min(tmax, t2);
                if (tmin > tmax) return false;
            }
            // A negative tmin means the box lies behind the start.
            if (axis < 0 || tmin < 0.0f || tmin > maxDistance) return false;
            distance = tmin;
            normal = Vector3::zero;
            normal[axis] = side;
            return true;
        }
        case Kind::Sphere: {
            // Bullet's cast stops 1.7 mm short off centre, 1 cm grazing.
            if (o.SqrMagnitude() <= g.radius * g.radius) return false;
            float t;
            if (!RaySphere(o, d, Vector3::zero, g.radius, t) || t > maxDistance) return false;
            distance = t;
            normal = (o + d * t).Normalized();
            return true;
        }
        case Kind::Capsule: {
            // Bullet's cast stops 1.7 mm short on the side, 3 cm grazing.
            const int a = g.direction;
            const float h = g.halfHeight, r = g.radius;
            Vector3 onAxis = Vector3::zero;
            // The start is inside the capsule when it is within the radius of the nearest point on
            // the segment between the cap centres.
            onAxis[a] = Mathf::Clamp(o[a], -h, h);
            if ((o - onAxis).SqrMagnitude() <= r * r) return false;
            float best = Mathf::Infinity;
            Vector3 bestNormal;
            Vector3 op = o, dp = d;
            // Dropping the axis component reduces the side to a circle in 2D. dp is then no longer
            // of unit length, which is why A stays in the quadratic.
            op[a] = 0.0f;
            dp[a] = 0.0f;
            const float A = Vector3::Dot(dp, dp);
            // A ray running along the axis can't enter through the side, only through a cap.
            if (A > 1e-12f) {
                const float B = Vector3::Dot(op, dp), C = Vector3::Dot(op, op) - r * r;
                const float disc = B * B - A * C;
                if (disc >= 0.0f) {
                    const float t = (-B - Mathf::Sqrt(disc)) / A;
                    const float along = o[a] + d[a] * t;
                    // A side hit beyond the cap centres is on the endless cylinder, not the
                    // capsule, and is left to the spheres below.
                    if (t >= 0.0f && Mathf::Abs(along) <= h) {
                        best = t;
                        bestNormal = (op + dp * t).Normalized();
                    }
                }
            }
            // Whole spheres are enough for the caps: a ray from outside meets the capsule's true
            // surface before the half of a sphere buried inside it.
            for (float end : {-h, h}) {
                Vector3 center = Vector3::zero;
                center[a] = end;
                float t;
                if (RaySphere(o, d, center, r, t) && t < best) {
                    best = t;
                    bestNormal = (o + d * t - center).Normalized();
                }
            }
            if (best > maxDistance) return false;
            distance = best;
            normal = bestNormal;
            return true;
        }
        case Kind::ConvexMesh: {
            // Bullet's cast meets the hull a margin early, or with no margin, hits rays passing
            // outside it.
            if (s.hullPlanes.empty()) return false;
            // Clips the range [0, maxDistance] by each plane. For a cube of half extent 1 and a
            // ray from (-3,0,0) along +X, plane (-1,0,0,1) has gap -2 and denom -1, so enter = 2;
            // plane (1,0,0,1) has gap 4 and denom 1, so leave is at most 4.
            float enter = 0.0f, leave = maxDistance;
            bool outside = false;
            Vector3 n = Vector3::zero;
            for (const Vector4& p : s.hullPlanes) {
                const Vector3 pn{p.x, p.y, p.z};
                const float gap = p.w - Vector3::Dot(pn, o);  // positive on the inner side
                const float denom = Vector3::Dot(pn, d);
                if (gap < 0.0f) outside = true;
                if (Mathf::Abs(denom) < 1e-12f) {
                    // Parallel to this plane and on its outer side, the ray can never get in.
                    if (gap < 0.0f) return false;
                    continue;
                }
                const float t = gap / denom;
                if (denom < 0.0f) {
                    if (t > enter) {
                        enter = t;
                        n = pn;
                    }
                } else {
                    // If the start is already outside a plane the ray is moving away from, t is
                    // negative, and the check below rejects the ray at once.
                    leave = std::min(leave, t);
                }
                if (enter > leave) return false;
            }
            // A start inside or on the hull is no hit, as with the box, sphere and capsule.
            if (!outside || n == Vector3::zero) return false;
            distance = enter;
            normal = n;
            return true;
        }
        case Kind::TriangleMesh: {
            // Bullet's tree finds the triangles; its own triangle test would keep the unscaled
            // normal under a non-uniform scale and misjudge front faces under a mirroring one.
            auto data = std::static_pointer_cast<TriangleMeshData>(s.meshData);
            // The tree is there only after BuildShape has succeeded for this collider.
            if (!data) return false;
            const Vector3& sc = g.meshScale;
            MeshRayCallback cb;
            cb.origin = {o.x / sc.x, o.y / sc.y, o.z / sc.z};
            cb.direction = {d.x / sc.x, d.y / sc.y, d.z / sc.z};
            cb.scale = sc;
            cb.flip = sc.x * sc.y * sc.z < 0.0f ? -1.0f : 1.0f;
            cb.best = maxDistance;
            // Bullet needs a finite segment, so its length is capped even if the caller's distance
            // is unlimited.
            const float length = std::min(maxDistance, kMaxRayLength);
            // The tree only proposes triangles whose boxes the segment may touch; processTriangle
            // decides on the hits and keeps the nearest.
            data->bvh->performRaycast(&cb, ToBt(cb.origin),
                                      ToBt(cb.origin + cb.direction * length));
            if (cb.triangle < 0) return false;
            distance = cb.best;
            normal = cb.normal.Normalized();
            triangle = cb.triangle;
            return true;
        }
        case Kind::None:
            break;
    }
    return false;
}

Vector3 ClosestPointShape(const ColliderGeometry& g, const ColliderState& s, const Vector3& p,
                          bool& inside) {
    // Where a shape reports inside, the returned point is p itself, not the nearest surface point.
    inside = false;
    switch (g.kind) {
        case Kind::Box: {
            // Bullet's box is round at the edges: 4 mm off past an edge, 7 mm past a corner.
            const Vector3& e = g.halfExtents;
            const Vector3 q{Mathf::Clamp(p.x, -e.x, e.x), Mathf::Clamp(p.y, -e.y, e.y),
                            Mathf::Clamp(p.z, -e.z, e.z)};
            // Clamping changes nothing exactly when p is within the box or on its surface.
            inside = q.x == p.x && q.y == p.y && q.z == p.z;
            return q;
        }
        case Kind::Sphere: {
            // Bullet's distance query agrees but takes about four times as long.
            const float m = p.Magnitude();
            if (m <= g.radius) {
                inside = true;
                return p;
            }
            // m exceeds the radius here, so it can't be zero. With radius 1, p = (0,3,0) is pulled
            // back to (0,1,0).
            return p * (g.radius / m);
        }
        case Kind::Capsule: {
            // Bullet's distance query agrees but takes about eight times as long.
            Vector3 onAxis = Vector3::zero;
            // Once the nearest point on the inner segment is known, the rest is the sphere case
            // around that point.
            onAxis[g.direction] = Mathf::Clamp(p[g.direction], -g.halfHeight, g.halfHeight);
            const Vector3 out = p - onAxis;
            const float m = out.Magnitude();
            if (m <= g.radius) {
                inside = true;
                return p;
            }
            return onAxis + out * (g.radius / m);
        }
        case Kind::ConvexMesh: {
            // Without planes the loop below would pass any point as inside, so in starts false and
            // the query goes on to the hull shape.
            bool in = !s.hullPlanes.empty();
            for (const Vector4& pl : s.hullPlanes) {
                if (Vector3::Dot({pl.x, pl.y, pl.z}, p) > pl.w) in = false;
            }
            if (in) {
                inside = true;
                return p;
            }
            const auto* hull = static_cast<const btConvexShape*>(s.shape.get());
            if (!hull) return p;
            // The margin grows the hull for contacts only; its surface is the hull itself.
            return GjkClosestPoint(*hull, btTransform::getIdentity(), p, true);
        }
        case Kind::TriangleMesh: {
            // Bullet's distance query per triangle agrees but takes about thirty times as long.
            if (!g.mesh) return p;
            const auto& v = g.mesh->Vertices();
            const auto& t = g.mesh->Triangles();
            // Tests every triangle, so the cost grows with the mesh. Inside is never set, because
            // the mesh is treated as a surface and not a solid.
            float best = Mathf::Infinity;
            Vector3 result = p;
            for (std::size_t i = 0; i + 2 < t.size(); i += 3) {
                // Corners are scaled before the test, since under a non-uniform scale the nearest
                // point in mesh space need not be the nearest in collider space.
                const Vector3 a = Vector3::Scale(v[static_cast<std::size_t>(t[i])], g.meshScale);
                const Vector3 b =
                    Vector3::Scale(v[static_cast<std::size_t>(t[i + 1])], g.meshScale);
                const Vector3 c =
                    Vector3::Scale(v[static_cast<std::size_t>(t[i + 2])], g.meshScale);
                const Vector3 q = ClosestOnTriangle(p, a, b, c);
                const float dist = (q - p).SqrMagnitude();
                // On a tie the earlier triangle wins; with no triangles the result remains p.
                if (dist < best) {
                    best = dist;
                    result = q;
                }
            }
            return result;
        }
        case Kind::None:
            break;
    }
    return p;
}

}  // namespace detail
}  // namespace engine
