// Planned paths against the true shortest way round the obstacles. The reference is worked out
// here without the mesh: a visibility graph over the corners of the boxes grown by the agent's
// radius, searched with Dijkstra.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <queue>
#include <vector>

#include "engine/navigation/nav_mesh_agent.h"
#include "engine/physics/box_collider.h"
#include "engine/testing/test_world.h"

namespace engine {
namespace {

struct Point {
    float x, z;
};
// An obstacle's footprint, already grown by the agent's radius.
struct Rect {
    float x0, z0, x1, z1;
};

constexpr float kFloor = 30.0f;
constexpr float kRadius = 0.5f;  // the bake's default agent radius
constexpr Point kFrom{-13.0f, -4.0f};
constexpr Point kTo{13.0f, 4.0f};

// Whether the segment a-b passes through the inside of r (touching its edges is allowed).
bool Crosses(const Point& a, const Point& b, const Rect& r) {
    constexpr float kSkin = 1e-3f;
    const float x0 = r.x0 + kSkin, z0 = r.z0 + kSkin, x1 = r.x1 - kSkin, z1 = r.z1 - kSkin;
    float t0 = 0.0f, t1 = 1.0f;
    const float dx = b.x - a.x, dz = b.z - a.z;
    const float p[4] = {-dx, dx, -dz, dz};
    const float q[4] = {a.x - x0, x1 - a.x, a.z - z0, z1 - a.z};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0f) {
            if (q[i] < 0.0f) return false;
            continue;
        }
        const float t = q[i] / p[i];
        if (p[i] < 0.0f)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1) return false;
    }
    return true;
}

float Distance(const Point& a, const Point& b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

// The shortest way from kFrom to kTo that keeps out of every rect and inside the floor less the
// radius; infinity when there is none.
float TrueShortest(const std::vector<Rect>& rects) {
    const float edge = kFloor / 2.0f - kRadius;
    std::vector<Point> nodes{kFrom, kTo};
    for (const Rect& r : rects) {
        for (const Point& c :
             {Point{r.x0, r.z0}, Point{r.x0, r.z1}, Point{r.x1, r.z0}, Point{r.x1, r.z1}}) {
            if (std::fabs(c.x) > edge || std::fabs(c.z) > edge) continue;
            nodes.push_back(c);
        }
    }
    auto visible = [&](const Point& a, const Point& b) {
        return std::none_of(rects.begin(), rects.end(),
                            [&](const Rect& r) { return Crosses(a, b, r); });
    };
    std::vector<float> best(nodes.size(), std::numeric_limits<float>::infinity());
    using Entry = std::pair<float, std::size_t>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
    best[0] = 0.0f;
    open.push({0.0f, 0});
    while (!open.empty()) {
        const auto [d, i] = open.top();
        open.pop();
        if (d > best[i]) continue;
        if (i == 1) return d;
        for (std::size_t j = 0; j < nodes.size(); ++j) {
            if (j == i || !visible(nodes[i], nodes[j])) continue;
            const float next = d + Distance(nodes[i], nodes[j]);
            if (next < best[j]) {
                best[j] = next;
                open.push({next, j});
            }
        }
    }
    return std::numeric_limits<float>::infinity();
}

// Ten boxes from a small generator of our own, so a layout is the same everywhere.
std::vector<Rect> Layout(std::uint32_t seed) {
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    std::vector<Rect> boxes;
    while (boxes.size() < 10) {
        const float cx = -11.0f + 22.0f * next(), cz = -11.0f + 22.0f * next();
        const float sx = 1.0f + 4.0f * next(), sz = 1.0f + 4.0f * next();
        const Rect grown{cx - sx / 2 - kRadius, cz - sz / 2 - kRadius, cx + sx / 2 + kRadius,
                         cz + sz / 2 + kRadius};
        // Start and goal stay clear of the boxes.
        bool clear = true;
        for (const Point& p : {kFrom, kTo})
            clear = clear && (p.x < grown.x0 - 1.0f || p.x > grown.x1 + 1.0f ||
                              p.z < grown.z0 - 1.0f || p.z > grown.z1 + 1.0f);
        if (clear) boxes.push_back(grown);
    }
    return boxes;
}

// The length of the path an agent plans from kFrom to kTo among those boxes.
float PlannedLength(const std::vector<Rect>& rects) {
    TestWorld world(50.0f);
    auto block = [&](const Vector3& centre, const Vector3& size) {
        GameObject* go = world.Spawn("Block");
        go->SetStatic(true);
        go->transform().SetPosition(centre);
        go->AddComponent<BoxCollider>()->SetSize(size);
    };
    block({0, -0.5f, 0}, {kFloor, 1.0f, kFloor});
    for (const Rect& r : rects) {
        block({(r.x0 + r.x1) / 2, 1.0f, (r.z0 + r.z1) / 2},
              {r.x1 - r.x0 - 2 * kRadius, 2.0f, r.z1 - r.z0 - 2 * kRadius});
    }
    GameObject* go = world.Spawn("Agent");
    go->transform().SetPosition({kFrom.x, 0, kFrom.z});
    NavMeshAgent* agent = go->AddComponent<NavMeshAgent>();
    if (!agent->SetDestination({kTo.x, 0, kTo.z}) ||
        agent->PathStatus() != NavMeshPathStatus::PathComplete)
        return std::numeric_limits<float>::infinity();
    return agent->RemainingDistance();
}

// Forty layouts; on several (3 of them by more than 5%, layout 28 by 12%) a search that measures
// corridors from edge middle to edge middle goes round a box instead of through a wide gap. The
// mesh rounds the grown corners, so a planned path may also come out a little shorter.
TEST(NavMeshPath, PlannedPathsAreWithinThreePercentOfTheTrueShortest) {
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        const std::vector<Rect> rects = Layout(seed);
        const float shortest = TrueShortest(rects);
        ASSERT_TRUE(std::isfinite(shortest));
        const float planned = PlannedLength(rects);
        EXPECT_LT(planned, shortest * 1.03f);
        EXPECT_GT(planned, shortest * 0.97f);
    }
}

}  // namespace
}  // namespace engine
