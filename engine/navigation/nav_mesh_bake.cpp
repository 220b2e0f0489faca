/*
 * Turns a world's static colliders into the data block of a Detour navigation mesh. ReadBakeConfig
 * takes the settings and replaces values out of range, CollectStaticGeometry uses Builder to turn
 * the colliders into one list of world-space triangles, and BuildNavMeshData voxelises that list
 * with Recast and packs the polygons for Detour. The same config has to go to the last two steps,
 * because the cell size decides how far from the origin geometry may reach. A collider out of
 * reach is left out with a log entry, while a failure of the whole bake is reported through the
 * error string.
 */
#include "engine/navigation/nav_mesh_bake.h"

#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "engine/core/debug.h"
#include "engine/core/format.h"
#include "engine/core/world.h"
#include "engine/navigation/nav_mesh_bake_settings.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/sphere_collider.h"

namespace engine::detail {
namespace {

// A grid larger than this would take hundreds of megabytes to voxelise in one piece.
constexpr long long kMaxCells = 2048LL * 2048LL;
// Recast clips triangles against cell boundaries in world coordinates. Far from the origin a
// float's step grows towards the cell size, clipping then adds points it should not, and the
// rasteriser overruns its buffers; this far out (in cells) a float still resolves 1/64 of one.
constexpr float kReachInCells = 131072.0f;
// Rings are 180 / 8 = 22.5 degrees apart and segments 360 / 12 = 30 degrees. A capsule comes to 8
// rings of 12 vertices plus two poles, 98 vertices in all, and 192 triangles.
constexpr int kSphereRings = 8;
constexpr int kSphereSegments = 12;
// Detour's flag for walkable polygons; area 0 is "Walkable", and an area's mask bit is its flag.
constexpr unsigned short kWalkableFlag = 1;

// Puts the default in place of a bad value instead of clamping it: a slope of 120 is baked with
// the default slope, not with 89. `value` belongs to the config copy, so the component keeps what
// the designer entered and the error is logged again at the next bake.
void CheckField(const NavMeshBakeSettings& settings, const char* field, float& value,
                float fallback, float min, float max, bool minExclusive) {
    const bool ok =
        std::isfinite(value) && (minExclusive ? value > min : value >= min) && value <= max;
    if (ok) return;
    Debug::LogError(
        Format("NavMeshBakeSettings on \"{0}\": {1} {2} is out of range ({3} {4}..{5}); "
               "baking with {6}",
               settings.gameObject().Name(), field, value, minExclusive ? "above" : "from", min,
               max, fallback),
        &settings);
    value = fallback;
}

// Appends shapes to a NavBakeGeometry as flat x, y, z floats and triples of vertex numbers, all in
// world space. The caller notes both array sizes before adding a collider and calls Keep with them
// afterwards. Only a reference is held, so the geometry must outlive the builder.
class Builder {
public:
    explicit Builder(NavBakeGeometry& out) : out_(out) {}

    // Takes back what one collider added when it reaches beyond `reach` (or is not finite), and
    // drops its triangles that have no area: they have nothing to walk on and give Recast
    // bounds of no width. The coordinate at fault, when the collider was taken back.
    std::optional<float> Keep(int firstVertex, std::size_t firstIndex, float reach) {
        // `firstVertex` counts vertices, three floats each, whereas `firstIndex` is already a
        // position in the index array.
        for (std::size_t i = static_cast<std::size_t>(firstVertex) * 3; i < out_.vertices.size();
             ++i) {
            const float v = out_.vertices[i];
            // NaN needs its own test, since comparing it with `reach` is false. Cutting both
            // arrays back to their old sizes leaves earlier colliders untouched, as their indices
            // refer only to earlier vertices.
            if (!std::isfinite(v) || std::abs(v) > reach) {
                out_.vertices.resize(static_cast<std::size_t>(firstVertex) * 3);
                out_.triangles.resize(firstIndex);
                return v;
            }
        }
        // Compacts in place: `kept` never overtakes `i`, and the three indices are read before
        // anything is written. Vertices of dropped triangles stay, so the remaining indices need
        // no renumbering.
        std::size_t kept = firstIndex;
        for (std::size_t i = firstIndex; i + 2 < out_.triangles.size(); i += 3) {
            const int a = out_.triangles[i], b = out_.triangles[i + 1], c = out_.triangles[i + 2];
            if (HasArea(a, b, c)) {
                out_.triangles[kept++] = a;
                out_.triangles[kept++] = b;
                out_.triangles[kept++] = c;
            }
        }
        out_.triangles.resize(kept);
        return std::nullopt;
    }

    int Vertex(const Vector3& p) {
        out_.vertices.insert(out_.vertices.end(), {p.x, p.y, p.z});
        return out_.VertexCount() - 1;
    }
    // A face of a convex solid, turned so that it looks away from `inside`.
    void Face(int a, int b, int c, const Vector3& inside) {
        // Recast judges a slope by the triangle's normal, so a floor wound the wrong way would
        // count as a ceiling. For a = (0,0,0), b = (1,0,0), c = (0,0,1) the normal is (0,-1,0);
        // with `inside` below, the dot product is negative and b and c are swapped. This also
        // corrects shapes mirrored by a negative scale.
        const Vector3 pa = At(a), pb = At(b), pc = At(c);
        const Vector3 normal = Vector3::Cross(pb - pa, pc - pa);
        const Vector3 out = (pa + pb + pc) / 3.0f - inside;
        if (Vector3::Dot(normal, out) < 0.0f) std::swap(b, c);
        out_.triangles.insert(out_.triangles.end(), {a, b, c});
    }
    // Keeps the winding it is given: an arbitrary mesh need not be convex, so there is no inside
    // point to turn its faces by.
    void Triangle(int a, int b, int c) { out_.triangles.insert(out_.triangles.end(), {a, b, c}); }

    void Box(const Transform& t, const BoxCollider& box) {
        const Matrix4x4& m = t.LocalToWorldMatrix();
        const Vector3 half = box.Size() * 0.5f;
        const int base = out_.VertexCount();
        // The bits of `i` choose the signs of x, y and z: corner 5 is binary 101, thus +x, -y, +z.
        for (int i = 0; i < 8; ++i) {
            const Vector3 corner{(i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y,
                                 (i & 4) ? half.z : -half.z};
            Vertex(m.MultiplyPoint3x4(box.Center() + corner));
        }
        const Vector3 inside = m.MultiplyPoint3x4(box.Center());
        // Each row walks around the rim of one face, so corners 0-1-2 and 0-2-3 split it along a
        // diagonal. The rows' direction does not matter, because Face turns the triangles.
        static constexpr int kFaces[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1},
                                             {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
        for (const auto& f : kFaces) {
            Face(base + f[0], base + f[1], base + f[2], inside);
            Face(base + f[0], base + f[2], base + f[3], inside);
        }
    }

    // A capsule from `a` to `b` (a sphere when they meet), as rings of a sphere split at its
    // equator and pulled apart.
    void Capsule(const Vector3& a, const Vector3& b, float radius) {
        Vector3 axis = b - a;
        const float length = axis.Magnitude();
        // When the ends meet there is no direction to normalise, and any axis will do for a
        // sphere.
        axis = length > 1e-6f ? axis / length : Vector3::up;
        // The helper vector must not be nearly parallel to the axis, or the cross product shrinks
        // towards zero and cannot be normalised; upright capsules therefore use `right`.
        Vector3 side = std::abs(axis.y) < 0.9f ? Vector3::Cross(axis, Vector3::up)
                                               : Vector3::Cross(axis, Vector3::right);
        side = side.Normalized();
        const Vector3 other = Vector3::Cross(axis, side);
        const int top = Vertex(b + axis * radius);
        const int base = out_.VertexCount();
        // Rings from the top pole down; the equator appears twice, once on each end.
        std::vector<float> ringHeights;
        // Gives ring numbers 1, 2, 3, 4 and then 4, 5, 6, 7. Ring 4 is the equator at 90 degrees;
        // the poles, 0 and 8, are single vertices of their own.
        for (int r = 1; r <= kSphereRings / 2; ++r) ringHeights.push_back(static_cast<float>(r));
        for (int r = kSphereRings / 2; r < kSphereRings; ++r)
            ringHeights.push_back(static_cast<float>(r));
        const int rings = static_cast<int>(ringHeights.size());
        for (int r = 0; r < rings; ++r) {
            const float polar = ringHeights[static_cast<std::size_t>(r)] * Mathf::PI /
                                static_cast<float>(kSphereRings);
            // The first half of the rings surrounds `b` and the second half `a`, so the band
            // between the two equators becomes the capsule's side.
            const Vector3 centre = r < rings / 2 ? b : a;
            for (int s = 0; s < kSphereSegments; ++s) {
                const float azimuth =
                    static_cast<float>(s) * 2.0f * Mathf::PI / static_cast<float>(kSphereSegments);
                const Vector3 dir =
                    axis * std::cos(polar) +
                    (side * std::cos(azimuth) + other * std::sin(azimuth)) * std::sin(polar);
                Vertex(centre + dir * radius);
            }
        }
        const int bottom = Vertex(a - axis * radius);
        // The modulo closes the seam: after segment 11, s + 1 = 12 leads back to column 0.
        auto ring = [&](int r, int s) { return base + r * kSphereSegments + s % kSphereSegments; };
        auto inside = [&](int v) {
            // The nearest point of the segment, so that faces of the caps and of the sides turn
            // outward alike.
            const Vector3 p = At(v);
            // For a sphere `length` is 0, which clamps t to 0 and leaves the centre as the inside
            // point.
            const float t = std::clamp(Vector3::Dot(p - a, axis), 0.0f, length);
            return a + axis * t;
        };
        for (int s = 0; s < kSphereSegments; ++s) {
            Face(top, ring(0, s), ring(0, s + 1), b);
            Face(bottom, ring(rings - 1, s + 1), ring(rings - 1, s), a);
            // Each band between neighbouring rings is split into two triangles per segment. In a
            // sphere the two equators coincide, so that band gives 24 triangles without area,
            // which Keep removes later.
            for (int r = 0; r + 1 < rings; ++r) {
                const int v00 = ring(r, s), v01 = ring(r, s + 1);
                const int v10 = ring(r + 1, s), v11 = ring(r + 1, s + 1);
                Face(v00, v10, v11, inside(v00));
                Face(v00, v11, v01, inside(v00));
            }
        }
    }

    void Sphere(const Transform& t, const SphereCollider& sphere) {
        // The largest scale on any axis counts, so the shape stays a sphere: radius 0.5 under
        // scale (1, 3, 2) becomes 1.5. A radius of zero, below zero or NaN adds nothing.
        const Vector3 scale = t.LossyScale();
        const float radius =
            sphere.Radius() * std::max({std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)});
        const Vector3 centre = t.TransformPoint(sphere.Center());
        if (radius > 0.0f) Capsule(centre, centre, radius);
    }

    void Capsule(const Transform& t, const CapsuleCollider& capsule) {
        const Vector3 scale = t.LossyScale();
        const int d = std::clamp(capsule.Direction(), 0, 2);
        const float s[3] = {std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)};
        // The two axes across the capsule decide its thickness, the larger scale winning; the axis
        // along it scales only the height.
        const float radius = capsule.Radius() * std::max(s[(d + 1) % 3], s[(d + 2) % 3]);
        // The height includes both caps, so `half` runs from the centre to a cap's centre. Height
        // 2 and radius 0.5 give 0.5; height 0.5 with the same radius would give -0.25, is held at
        // 0 and yields a sphere.
        const float half = std::max(0.0f, capsule.Height() * s[d] * 0.5f - radius);
        Vector3 axis = Vector3::zero;
        (d == 0 ? axis.x : d == 1 ? axis.y : axis.z) = 1.0f;
        const Vector3 centre = t.TransformPoint(capsule.Center());
        const Vector3 dir = t.TransformDirection(axis);
        if (radius > 0.0f) Capsule(centre - dir * half, centre + dir * half, radius);
    }

    void MeshShape(const Transform& t, const MeshCollider& collider) {
        const Mesh* mesh = collider.SharedMesh().Get();
        if (!mesh) return;
        const Matrix4x4& m = t.LocalToWorldMatrix();
        // Mesh indices start at 0, so they are shifted past the vertices already collected: with
        // 98 present, triangle 0, 1, 2 becomes 98, 99, 100. Leftover indices that do not fill a
        // triple are ignored.
        const int base = out_.VertexCount();
        for (const Vector3& v : mesh->Vertices()) Vertex(m.MultiplyPoint3x4(v));
        const std::vector<int>& tris = mesh->Triangles();
        for (std::size_t i = 0; i + 2 < tris.size(); i += 3)
            Triangle(base + tris[i], base + tris[i + 1], base + tris[i + 2]);
    }

private:
    bool HasArea(int a, int b, int c) const {
        // In doubles, so that a thin but real triangle far out keeps its area.
        double p[3][3];
        for (int k = 0; k < 3; ++k) {
            p[0][k] = out_.vertices[static_cast<std::size_t>(a) * 3 + static_cast<std::size_t>(k)];
            p[1][k] = out_.vertices[static_cast<std::size_t>(b) * 3 + static_cast<std::size_t>(k)];
            p[2][k] = out_.vertices[static_cast<std::size_t>(c) * 3 + static_cast<std::size_t>(k)];
        }
        const double u[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
        const double w[3] = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
        const double n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2],
                             u[0] * w[1] - u[1] * w[0]};
        const double twiceArea = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        // This is the square of the longest side, the third side being u - w. The test is
        // therefore independent of size: a triangle whose longest side is 10 m needs a height
        // above 0.00001 m. The strict comparison rejects three equal points, where both sides are
        // 0.
        const double longest = std::max(
            {u[0] * u[0] + u[1] * u[1] + u[2] * u[2], w[0] * w[0] + w[1] * w[1] + w[2] * w[2],
             (u[0] - w[0]) * (u[0] - w[0]) + (u[1] - w[1]) * (u[1] - w[1]) +
                 (u[2] - w[2]) * (u[2] - w[2])});
        // Its height over the longest side, as a share of that side: points on a line or one
        // point give 0, rounding of collinear points a few parts in ten million.
        return twiceArea > 1e-6 * longest;
    }

    Vector3 At(int v) const {
        const auto i = static_cast<std::size_t>(v) * 3;
        return {out_.vertices[i], out_.vertices[i + 1], out_.vertices[i + 2]};
    }
    NavBakeGeometry& out_;
};

// Recast objects have to go back through their own free functions. Holding them in unique_ptr with
// this deleter releases them on each early return of the bake.
struct RecastFree {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};
template <class T>
using RecastPtr = std::unique_ptr<T, RecastFree>;

}  // namespace

NavBakeConfig ReadBakeConfig(World& world) {
    NavBakeConfig config;
    auto* settings = world.FindObjectOfType<NavMeshBakeSettings>();
    // Without a settings component in the world the defaults are used as they are, and nothing is
    // logged.
    if (!settings) return config;
    // The values are matched by position, so this order has to follow the fields of NavBakeConfig.
    config = {settings->agentRadius, settings->agentHeight, settings->maxClimb,
              settings->maxSlope,    settings->cellSize,    settings->cellHeight};
    const NavBakeConfig defaults;
    // Each field is judged on its own, so one bad number does not discard the others. The lower
    // bounds above zero for the cell sizes matter most, as the bake divides by both.
    CheckField(*settings, "agentRadius", config.agentRadius, defaults.agentRadius, 0.0f, 100.0f,
               true);
    CheckField(*settings, "agentHeight", config.agentHeight, defaults.agentHeight, 0.0f, 100.0f,
               true);
    CheckField(*settings, "maxClimb", config.maxClimb, defaults.maxClimb, 0.0f, 100.0f, false);
    CheckField(*settings, "maxSlope", config.maxSlope, defaults.maxSlope, 0.0f, 89.0f, false);
    CheckField(*settings, "cellSize", config.cellSize, defaults.cellSize, 0.01f, 2.0f, false);
    CheckField(*settings, "cellHeight", config.cellHeight, defaults.cellHeight, 0.01f, 2.0f, false);
    return config;
}

NavBakeGeometry CollectStaticGeometry(World& world, const NavBakeConfig& config) {
    NavBakeGeometry geometry;
    Builder builder(geometry);
    // With cells of 0.2 m this allows 26214.4 m from the origin along each axis.
    const float reach = config.cellSize * kReachInCells;
    for (const auto& go : world.Objects()) {
        if (!go->Alive() || go->IsPrototype() || !go->IsStatic() || !go->ActiveInHierarchy())
            continue;
        for (const auto& component : go->Components()) {
            auto* collider = dynamic_cast<const Collider*>(component.get());
            // Only solid geometry that stays put may shape the mesh, so triggers and colliders
            // attached to a rigidbody are passed over.
            if (!collider || !collider->IsActiveAndEnabled() || collider->IsTrigger() ||
                collider->AttachedRigidbody())
                continue;
            const Transform& t = go->transform();
            // Both marks must be taken before the shape is added; they let Keep undo exactly this
            // collider and no other.
            const int firstVertex = geometry.VertexCount();
            const std::size_t firstIndex = geometry.triangles.size();
            if (auto* box = dynamic_cast<const BoxCollider*>(collider)) {
                builder.Box(t, *box);
            } else if (auto* sphere = dynamic_cast<const SphereCollider*>(collider)) {
                builder.Sphere(t, *sphere);
            } else if (auto* capsule = dynamic_cast<const CapsuleCollider*>(collider)) {
                builder.Capsule(t, *capsule);
            } else if (auto* mesh = dynamic_cast<const MeshCollider*>(collider)) {
                builder.MeshShape(t, *mesh);
            }
            // Runs after whichever branch was taken. A collider of another type has added nothing,
            // so Keep finds an empty range and reports no fault. One that is taken back does not
            // stop the rest from being baked.
            if (const auto beyond = builder.Keep(firstVertex, firstIndex, reach)) {
                Debug::LogError(
                    Format("navigation mesh: '{0}' is left out: it reaches {1} m, and the bake "
                           "takes geometry within {2} m of the origin (NavMeshBakeSettings."
                           "cellSize {3} x {4})",
                           t.Path(), *beyond, reach, config.cellSize, kReachInCells),
                    go.get());
            }
        }
    }
    return geometry;
}

// Ends in one of three ways: filled data, empty data with `error` set when the bake failed, or
// empty data with `error` untouched when there is nothing to walk on. As `error` is written only
// on failure, the caller should pass it in empty.
NavMeshData BuildNavMeshData(const NavBakeGeometry& geometry, const NavBakeConfig& c,
                             std::string& error) {
    NavMeshData result;
    if (geometry.TriangleCount() == 0) return result;
    // False turns off Recast's own logging and timing, so the error strings below are what tells
    // of a failure.
    rcContext context(false);
    rcConfig cfg{};
    cfg.cs = c.cellSize;
    cfg.ch = c.cellHeight;
    cfg.walkableSlopeAngle = c.maxSlope;
    // Headroom is rounded up and climb down, so whole cells do not promise the agent more than was
    // configured. The 0.001 absorbs float noise: a height quotient of 10.0005 gives 10, and 10.2
    // gives 11; a climb quotient of 1.9995 gives 2, and 1.9 gives 1.
    cfg.walkableHeight = static_cast<int>(std::ceil(c.agentHeight / cfg.ch - 1e-3f));
    cfg.walkableClimb = static_cast<int>(std::floor(c.maxClimb / cfg.ch + 1e-3f));
    // A radius that is a whole number of cells erodes by exactly that many, not one more.
    cfg.walkableRadius = static_cast<int>(std::ceil(c.agentRadius / cfg.cs - 1e-3f));
    // Recast wants this in cells, so 12 m is converted: 48 cells at 0.25 m.
    cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    // Both areas are meant in square metres and converted to cell counts, so changing the cell
    // size keeps their meaning. At 0.25 m they are 10 and 64 cells; at 2 m they are 0 and 1, so no
    // region is too small to keep.
    cfg.minRegionArea = static_cast<int>(std::lround(0.64f / (cfg.cs * cfg.cs)));
    cfg.mergeRegionArea = static_cast<int>(std::lround(4.0f / (cfg.cs * cfg.cs)));
    cfg.maxVertsPerPoly = 6;
    cfg.detailSampleDist = cfg.cs * 6.0f;
    cfg.detailSampleMaxError = cfg.ch;
    rcCalcBounds(geometry.vertices.data(), geometry.VertexCount(), cfg.bmin, cfg.bmax);
    const float reach = cfg.cs * kReachInCells;
    for (int k = 0; k < 3; ++k) {
        // Written as a negated "within reach" so that NaN, which fails each comparison, is refused
        // too. CollectStaticGeometry already keeps to the same reach; this guards geometry that
        // comes from elsewhere.
        if (!(std::abs(cfg.bmin[k]) <= reach && std::abs(cfg.bmax[k]) <= reach)) {
            error = Format(
                "navigation mesh not baked: the static geometry reaches beyond {0} m of the "
                "origin, more than cells of {1} m can represent",
                reach, cfg.cs);
            return result;
        }
    }
    // Heights are held in 13 bits of cells; taller geometry would fold its upper floors down.
    if ((cfg.bmax[1] - cfg.bmin[1]) / cfg.ch > static_cast<float>(RC_SPAN_MAX_HEIGHT)) {
        // For example, the 13 bits hold up to 8191 cells, so cells of 0.1 m reach 819.1 m.
        error = Format(
            "navigation mesh not baked: the static geometry is {0} m from its lowest to its "
            "highest "
            "point, and cells of {1} m reach {2} m; raise NavMeshBakeSettings.cellHeight",
            cfg.bmax[1] - cfg.bmin[1], cfg.ch, cfg.ch * static_cast<float>(RC_SPAN_MAX_HEIGHT));
        return result;
    }
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    // Less than a cell wide: geometry standing in one vertical plane, or a sliver narrower than
    // any agent. Recast would index a grid of no columns.
    if (cfg.width < 1 || cfg.height < 1) return result;
    // Widened before multiplying, because the reach allows up to 262144 cells a side and their
    // product would overflow an int. The limit of 4194304 cells is a square of about 410 m at 0.2
    // m per cell.
    if (static_cast<long long>(cfg.width) * cfg.height > kMaxCells) {
        error = Format(
            "navigation mesh not baked: the static geometry spans {0} x {1} cells of {2} m; "
            "raise NavMeshBakeSettings.cellSize",
            cfg.width, cfg.height, cfg.cs);
        return result;
    }

    RecastPtr<rcHeightfield> solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&context, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax,
                                       cfg.cs, cfg.ch)) {
        error = "navigation mesh not baked: out of memory for the heightfield";
        return result;
    }
    // Has to start at zero, Recast's "not walkable": the marking sets only triangles within the
    // slope limit and leaves the rest alone. Steep triangles are still rasterised, as obstacles.
    std::vector<unsigned char> areas(static_cast<std::size_t>(geometry.TriangleCount()), 0);
    rcMarkWalkableTriangles(&context, cfg.walkableSlopeAngle, geometry.vertices.data(),
                            geometry.VertexCount(), geometry.triangles.data(),
                            geometry.TriangleCount(), areas.data());
    if (!rcRasterizeTriangles(&context, geometry.vertices.data(), geometry.VertexCount(),
                              geometry.triangles.data(), areas.data(), geometry.TriangleCount(),
                              *solid, cfg.walkableClimb)) {
        error = "navigation mesh not baked: rasterising the geometry failed";
        return result;
    }
    // The order matters: this filter makes low obstacles such as kerbs walkable again and would
    // undo the ledge filter if it ran after it. The last one removes spans without headroom for
    // the agent.
    rcFilterLowHangingWalkableObstacles(&context, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&context, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&context, cfg.walkableHeight, *solid);

    RecastPtr<rcCompactHeightfield> compact(rcAllocCompactHeightfield());
    if (!compact || !rcBuildCompactHeightfield(&context, cfg.walkableHeight, cfg.walkableClimb,
                                               *solid, *compact)) {
        error = "navigation mesh not baked: building the compact heightfield failed";
        return result;
    }
    // The compact heightfield no longer needs the solid one, so its memory is given back before
    // the next stages allocate theirs.
    solid.reset();
    // Each stage uses the one before it: erosion pulls walkable ground back from walls and edges
    // by the agent's radius, distances are measured on what is left, and regions grow from those
    // distances. The || stops at the first failure.
    if (!rcErodeWalkableArea(&context, cfg.walkableRadius, *compact) ||
        !rcBuildDistanceField(&context, *compact) ||
        !rcBuildRegions(&context, *compact, 0, cfg.minRegionArea, cfg.mergeRegionArea)) {
        error = "navigation mesh not baked: building the regions failed";
        return result;
    }
    RecastPtr<rcContourSet> contours(rcAllocContourSet());
    if (!contours || !rcBuildContours(&context, *compact, cfg.maxSimplificationError,
                                      cfg.maxEdgeLen, *contours)) {
        error = "navigation mesh not baked: building the contours failed";
        return result;
    }
    if (contours->nconts == 0) return result;  // nothing walkable: an empty mesh, no error
    RecastPtr<rcPolyMesh> polys(rcAllocPolyMesh());
    if (!polys || !rcBuildPolyMesh(&context, *contours, cfg.maxVertsPerPoly, *polys)) {
        error = "navigation mesh not baked: building the polygons failed";
        return result;
    }
    RecastPtr<rcPolyMeshDetail> detail(rcAllocPolyMeshDetail());
    // Takes the surface heights from `compact`, which therefore has to live until here.
    if (!detail || !rcBuildPolyMeshDetail(&context, *polys, *compact, cfg.detailSampleDist,
                                          cfg.detailSampleMaxError, *detail)) {
        error = "navigation mesh not baked: building the detail mesh failed";
        return result;
    }
    // Detour refuses a mesh without polygons, so this ends as an empty result rather than as an
    // error.
    if (polys->npolys == 0) return result;
    // Polygons refer to vertices by 16-bit numbers, and 0xffff is reserved for "no vertex".
    // Checking here gives a more useful message than Detour's plain refusal.
    if (polys->nverts >= 0xffff) {
        error = "navigation mesh not baked: too many vertices; raise NavMeshBakeSettings.cellSize";
        return result;
    }
    for (int i = 0; i < polys->npolys; ++i) {
        // The flag must be read off the area before the next line overwrites it. Afterwards
        // Recast's walkable area has become area 0 with flag 1, and anything else has no flag, so
        // a filter that asks for flag 1 passes it by.
        polys->flags[i] = polys->areas[i] == RC_WALKABLE_AREA ? kWalkableFlag : 0;
        polys->areas[i] = 0;
    }

    // Zeroed first, so fields not set below, such as the off-mesh connections, count as absent.
    dtNavMeshCreateParams params{};
    params.verts = polys->verts;
    params.vertCount = polys->nverts;
    params.polys = polys->polys;
    params.polyAreas = polys->areas;
    params.polyFlags = polys->flags;
    params.polyCount = polys->npolys;
    params.nvp = polys->nvp;
    params.detailMeshes = detail->meshes;
    params.detailVerts = detail->verts;
    params.detailVertsCount = detail->nverts;
    params.detailTris = detail->tris;
    params.detailTriCount = detail->ntris;
    // These three are in metres, unlike their namesakes in `cfg`, which are in cells.
    params.walkableHeight = c.agentHeight;
    params.walkableRadius = c.agentRadius;
    params.walkableClimb = c.maxClimb;
    rcVcopy(params.bmin, polys->bmin);
    rcVcopy(params.bmax, polys->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    // The tree lets Detour find the polygons near a point without going through the whole list.
    params.buildBvTree = true;
    // On success the buffer comes from Detour's allocator, so it has to be released with dtFree,
    // directly or by a dtNavMesh that was told to own it.
    if (!dtCreateNavMeshData(&params, &result.data, &result.size)) {
        error = "navigation mesh not baked: Detour refused the polygons";
        result = {};
    }
    return result;
}

}  // namespace engine::detail
