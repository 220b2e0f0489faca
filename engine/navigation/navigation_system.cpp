/*
 * Keeps one Detour navigation mesh for the loaded scenes and walks the agents over it in a Detour
 * crowd. A rebake turns the static colliders into a mesh, makes a crowd on it and puts the
 * registered agents back in. In a frame, OnAfterUpdate places new and moved agents, plans and sets
 * their speeds, advances the crowd once and copies the results to the transforms. Paths are
 * searched here and written straight into a crowd agent's corridor. An agent is tied to its slot
 * by crowdIndex_, -1 without one; rebuilding the crowd changes it, so crowd pointers must not be
 * held across a placement.
 */
#include "engine/navigation/navigation_system.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <DetourNode.h>
#include <DetourPathQueue.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

#include "engine/core/debug.h"
#include "engine/core/format.h"
#include "engine/core/transform.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/navigation/nav_mesh_bake.h"

namespace engine {
namespace {

// Longest corridor in polygons, and the size of the path buffers; a longer way is cut and counts
// as partial. The sliced search also takes it as its number of iterations per step.
constexpr int kMaxPath = 256;
// Node budget of a search, for the pool here and for Detour's query alike. The pool's hash table
// gets a quarter of it, 2048 / 4 = 512, and must be a power of two.
constexpr int kQueryNodes = 2048;
// Smallest crowd made by a bake. PlaceAt doubles a full one: 32, 64, 128.
constexpr int kInitialCrowd = 32;
// Detour sizes its proximity grid and its polygon search box from this; it does not cap the radius
// of an agent.
constexpr float kCrowdMaxRadius = 1.0f;
// Past this coordinate Detour's tile arithmetic overflows; nothing is baked that far out anyway.
constexpr float kMaxCoordinate = 1e6f;
// Caps the half size of the search box in Nearest, so a caller's huge distance does not reach
// Detour's tile arithmetic. With a distance of 1e9 the box still reaches 1e5 along an axis.
constexpr float kMaxExtent = 1e5f;
// An agent that has arrived walks on only when its destination is this much farther than its
// stopping distance, so that it does not start and stop at the edge.
constexpr float kResumeMargin = 0.1f;
// Below this speed an agent keeps its heading.
constexpr float kTurnSpeed = 0.1f;
// A transform this far from where the agent left it was moved by someone else: the agent goes
// where it was put.
constexpr float kMovedDistance = 1e-3f;
// The path filter and the crowd's filter both demand this flag, so a polygon baked without it can
// be neither planned over nor walked. SamplePosition uses its caller's mask instead.
constexpr unsigned short kWalkableFlag = 1;

using Vec = std::array<float, 3>;
// Detour takes points as pointers to three floats. The axes and units are the engine's, so no
// conversion is needed.
Vec ToDt(const Vector3& v) {
    return {v.x, v.y, v.z};
}
Vector3 FromDt(const float* v) {
    return {v[0], v[1], v[2]};
}
bool Finite(const Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
// The bound itself is out: 999999 passes and 1e6 does not. NaN and infinity fail as well.
bool InRange(const Vector3& v) {
    return Finite(v) && std::abs(v.x) < kMaxCoordinate && std::abs(v.y) < kMaxCoordinate &&
           std::abs(v.z) < kMaxCoordinate;
}

}  // namespace

// Owns the Detour objects and the scratch buffers of the searches. `path` holds the last FindPath
// result, `other` its rival and `straight` the corners PathLength measures; the next call
// overwrites them, so a result must be used before searching again.
struct NavigationSystem::Detour {
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    dtCrowd* crowd = nullptr;
    dtQueryFilter filter;
    // Slots in the present crowd, 0 without one; PlaceAt doubles it to grow.
    int capacity = 0;
    int polygons = 0;
    std::array<dtPolyRef, kMaxPath> path{};
    std::array<dtPolyRef, kMaxPath> other{};
    std::array<float, kMaxPath * 3> straight{};

    // The path search's nodes, made once.
    dtNodePool nodes{kQueryNodes, static_cast<int>(dtNextPow2(kQueryNodes / 4))};
    // Holds pointers into `nodes`, so the two are cleared together before a search.
    dtNodeQueue open{kQueryNodes};

    Detour() { filter.setIncludeFlags(kWalkableFlag); }
    ~Detour() { Clear(); }
    Detour(const Detour&) = delete;
    Detour& operator=(const Detour&) = delete;

    // Freeing accepts null, so this also serves when there is no crowd. The indices agents hold
    // mean nothing afterwards: whoever calls it must reset them or place the agents again.
    void FreeCrowd() {
        dtFreeCrowd(crowd);
        crowd = nullptr;
        capacity = 0;
    }
    // The crowd and the query point into the mesh, so the mesh goes last. The kept goal is
    // forgotten because its polygon reference belongs to the mesh being freed.
    void Clear() {
        goal.known = false;
        FreeCrowd();
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(mesh);
        query = nullptr;
        mesh = nullptr;
        polygons = 0;
    }

    // The nearest point of the mesh within `distance` (straight line) of `point`.
    bool Nearest(const Vector3& point, float distance, const dtQueryFilter& f, dtPolyRef& ref,
                 Vec& nearest) const {
        ref = 0;
        if (!query || !InRange(point)) return false;
        const float e = std::min(distance, kMaxExtent);
        const Vec extents{e, e, e};
        const Vec centre = ToDt(point);
        // Detour reports success with a zero reference when the box holds no polygon, so both the
        // status and the reference are tested.
        if (dtStatusFailed(
                query->findNearestPoly(centre.data(), extents.data(), &f, &ref, nearest.data())) ||
            !ref)
            return false;
        // The search covers a box, whose corners lie farther out than its half size: for a
        // distance of 2 a corner is about 3.46 away. This cuts the result back to a sphere. `ref`
        // stays set when the check fails, so callers must go by the return value.
        return Vector3::Distance(FromDt(nearest.data()), point) <= distance;
    }

    // The mesh point nearest a path's destination. Agents chasing one target all ask for the
    // same point in a frame, and until the mesh is rebaked the mesh answers a point the same
    // way: the last answer is kept for the same point, to the bit.
    struct Goal {
        std::array<std::uint32_t, 3> point{};
        dtPolyRef ref = 0;
        Vec nearest{};
        bool found = false;
        bool known = false;
    } goal;
    bool NearestGoal(const Vector3& point, dtPolyRef& ref, Vec& nearest) {
        // Bits compare exactly and a NaN equals itself, which it would not as a float. 0.0 and
        // -0.0 count as different points, at the cost of one more lookup.
        const std::array<std::uint32_t, 3> bits{std::bit_cast<std::uint32_t>(point.x),
                                                std::bit_cast<std::uint32_t>(point.y),
                                                std::bit_cast<std::uint32_t>(point.z)};
        if (!goal.known || goal.point != bits) {
            // A miss is kept as well as a hit, so a group sent to one point off the mesh searches
            // for it once.
            goal.found =
                Nearest(point, NavMeshAgent::kPlacementDistance, filter, goal.ref, goal.nearest);
            goal.point = bits;
            goal.known = true;
        }
        ref = goal.ref;
        nearest = goal.nearest;
        return goal.found;
    }

    // The corridor of polygons from `from` (in startRef) to `to` (in endRef), into `path`; it
    // ends short of endRef, in the polygon nearest the goal, when endRef cannot be reached. The
    // agent walks the corridor pulled tight, so what matters is the corridor whose pulled string
    // is shortest, which a search over polygons can only estimate.
    bool FindPath(dtPolyRef startRef, dtPolyRef endRef, const float* from, const float* to,
                  int& count) {
        // Each of the two searches is misled by some layouts, rarely by the same one: the corridor
        // whose pulled string is shorter wins (the one that reaches the goal first of all).
        const bool found = SearchCrossingEdges(startRef, endRef, from, to, count);
        int otherCount = 0;
        // The sliced search is run to its end at once. The any-angle option lets it cut corners by
        // raycasts, which makes its errors differ from those of the search above.
        dtStatus status =
            query->initSlicedFindPath(startRef, endRef, from, to, &filter, DT_FINDPATH_ANY_ANGLE);
        while (dtStatusInProgress(status)) status = query->updateSlicedFindPath(kMaxPath, nullptr);
        // When this search fails, the first one's answer stands, whether or not it found a
        // corridor.
        if (dtStatusFailed(status) ||
            dtStatusFailed(query->finalizeSlicedFindPath(other.data(), &otherCount, kMaxPath)) ||
            otherCount == 0)
            return found;
        // Reading p[n - 1] needs at least one polygon: `count` is positive when `found` is true,
        // and an empty `other` has returned already.
        const auto reaches = [endRef](const dtPolyRef* p, int n) { return p[n - 1] == endRef; };
        if (found) {
            // Reaching the goal outranks length: a 40 m corridor that gets there beats a 10 m one
            // that ends short. Lengths decide when both or neither arrive, and a tie keeps `path`.
            const bool here = reaches(path.data(), count);
            const bool there = reaches(other.data(), otherCount);
            if (here != there ? here
                              : PathLength(from, to, path.data(), count) <=
                                    PathLength(from, to, other.data(), otherCount))
                return true;
        }
        // Callers read the result from `path`, whichever search won.
        std::copy_n(other.begin(), otherCount, path.begin());
        count = otherCount;
        return true;
    }

    // Detour's own search measures a corridor from edge middle to edge middle, so among
    // obstacles it can settle for a corridor round a box when the gap beside it, crossed near its
    // end, is the shorter way. This one enters each polygon where the line from the point it
    // came from towards the goal crosses the shared edge (or at the edge's end nearer that line),
    // which follows the straight lines the agent walks.
    bool SearchCrossingEdges(dtPolyRef startRef, dtPolyRef endRef, const float* from,
                             const float* to, int& count) {
        count = 0;
        // The loop below uses Detour's unsafe lookup, which does not check a reference, so stale
        // or zero ones must be turned away here.
        if (!mesh || !mesh->isValidPolyRef(startRef) || !mesh->isValidPolyRef(endRef)) return false;
        nodes.clear();
        open.clear();
        dtNode* first = nodes.getNode(startRef);
        if (!first) return false;
        dtVcopy(first->pos, from);
        // Pool indices start at 1, so 0 means no parent; getNodeAtIdx(0) gives null, which ends
        // the walks back along the corridor.
        first->pidx = 0;
        first->cost = 0.0f;
        first->total = dtVdist(from, to);
        first->id = startRef;
        first->flags = DT_NODE_OPEN;
        open.push(first);
        // The polygon entered nearest the goal so far. If the goal's polygon is not reached, the
        // corridor to this one is the answer.
        dtNode* best = first;
        float bestLeft = first->total;
        while (!open.empty()) {
            dtNode* node = open.pop();
            node->flags = (node->flags & ~DT_NODE_OPEN) | DT_NODE_CLOSED;
            // The queue hands out the lowest total first, so the search ends when the goal's
            // polygon is taken out, not when it is first seen; until then a cheaper way into it
            // may turn up.
            if (node->id == endRef) {
                best = node;
                break;
            }
            const dtMeshTile* tile = nullptr;
            const dtPoly* poly = nullptr;
            mesh->getTileAndPolyByRefUnsafe(node->id, &tile, &poly);
            const float areaCost = filter.getAreaCost(poly->getArea());
            for (unsigned int i = poly->firstLink; i != DT_NULL_LINK; i = tile->links[i].next) {
                const dtLink& link = tile->links[i];
                const dtPolyRef next = link.ref;
                // A zero reference is an edge without a neighbour. The parent is skipped because
                // stepping straight back cannot shorten a path.
                if (!next || (node->pidx && nodes.getNodeAtIdx(node->pidx)->id == next)) continue;
                const dtMeshTile* nextTile = nullptr;
                const dtPoly* nextPoly = nullptr;
                mesh->getTileAndPolyByRefUnsafe(next, &nextTile, &nextPoly);
                // The path filter's test done by hand, plus a check on the type: off-mesh
                // connections are passed over, because Portal works on polygon edges.
                if (nextPoly->getType() != DT_POLYTYPE_GROUND ||
                    !(nextPoly->flags & filter.getIncludeFlags()) ||
                    (nextPoly->flags & filter.getExcludeFlags()))
                    continue;
                // Gives the node already made for this polygon or a new one with no flags set.
                // That is how the code below tells a first visit from an open or closed node.
                dtNode* n = nodes.getNode(next);
                if (!n) continue;  // out of nodes: the search goes on with what it has
                // A closed polygon is not reopened, even for a cheaper entry, so a polygon is
                // expanded at most once.
                if (n->flags & DT_NODE_CLOSED) continue;
                float entry[3];
                Portal(*tile, *poly, link, node->pos, to, entry);
                // The leg runs through the polygon being left, so that polygon's area cost weighs
                // it: 3 m at cost 2 adds 6.
                float cost = node->cost + dtVdist(node->pos, entry) * areaCost;
                // Inside the goal's polygon nothing is left to search, so the final leg is added
                // now, at that polygon's own area cost.
                if (next == endRef)
                    cost += dtVdist(entry, to) * filter.getAreaCost(nextPoly->getArea());
                if ((n->flags & DT_NODE_OPEN) && cost >= n->cost) continue;
                dtVcopy(n->pos, entry);
                n->id = next;
                n->pidx = nodes.getNodeIdx(node);
                n->cost = cost;
                // The final leg is already in the cost, so the estimate must be 0 here. With 7 up
                // to the entry and 3 m beyond it, the total is 10; estimating again would make it
                // 13.
                const float left = next == endRef ? 0.0f : dtVdist(entry, to);
                n->total = cost + left;
                if (n->flags & DT_NODE_OPEN) {
                    open.modify(n);
                } else {
                    n->flags = DT_NODE_OPEN;
                    open.push(n);
                }
                if (left < bestLeft) {
                    bestLeft = left;
                    best = n;
                }
            }
        }
        // Parents lead from the end back to the start, so the length is counted first and the
        // buffer then filled from its back. For 300 polygons, count is 256 and skip 44: the 44
        // nearest the goal are dropped, and path[0] is still the start polygon.
        int length = 0;
        for (const dtNode* n = best; n; n = nodes.getNodeAtIdx(n->pidx)) ++length;
        count = std::min(length, kMaxPath);
        // A corridor longer than the buffer keeps its start, where the agent is.
        int skip = length - count;
        int at = count;
        for (const dtNode* n = best; n; n = nodes.getNodeAtIdx(n->pidx)) {
            if (skip > 0) {
                --skip;
                continue;
            }
            path[static_cast<std::size_t>(--at)] = n->id;
        }
        return count > 0;
    }

    // Where a path from `at` towards `goal` enters the polygon across `link`'s edge of `poly`.
    static void Portal(const dtMeshTile& tile, const dtPoly& poly, const dtLink& link,
                       const float* at, const float* goal, float* entry) {
        // Edge i joins vertex i to the next, and the last edge wraps round: in a polygon of five,
        // edge 4 joins vertices 4 and 0.
        const float* a = &tile.verts[poly.verts[link.edge] * 3];
        const float* b = &tile.verts[poly.verts[(link.edge + 1) % poly.vertCount] * 3];
        float left[3], right[3];
        dtVcopy(left, a);
        dtVcopy(right, b);
        // A link along a tile's border covers only part of the edge.
        if (link.side != 0xff && (link.bmin != 0 || link.bmax != 255)) {
            // bmin and bmax give the open part of the edge in steps of 1/255: 51 and 204 leave the
            // stretch from 0.2 to 0.8.
            dtVlerp(left, a, b, link.bmin * (1.0f / 255.0f));
            dtVlerp(right, a, b, link.bmax * (1.0f / 255.0f));
        }
        // The crossing of the edge with the line at-goal, on the xz plane.
        const float ex = right[0] - left[0], ez = right[2] - left[2];
        const float dx = goal[0] - at[0], dz = goal[2] - at[2];
        // In (x, z), going from (0, 0) to (4, 4) over an edge from (2, 0) to (2, 4): the
        // denominator is 4 * 4 - 4 * 0 = 16 and t is (0 + 8) / 16 = 0.5, so the crossing is (2,
        // 2).
        const float denominator = dx * ez - dz * ex;
        float t = 0.5f;
        if (std::fabs(denominator) > 1e-12f) {
            t = (dx * (at[2] - left[2]) - dz * (at[0] - left[0])) / denominator;
        } else {
            // Parallel: the end nearer the goal.
            t = dtVdist2DSqr(left, goal) <= dtVdist2DSqr(right, goal) ? 0.0f : 1.0f;
        }
        // When the line misses the edge, t falls outside 0..1 and the clamp picks the end on that
        // side. Height is interpolated along with the rest.
        dtVlerp(entry, left, right, std::clamp(t, 0.0f, 1.0f));
    }

    // Length of the corridor pulled tight, in three dimensions. If the corridor ends short of
    // `to`, Detour moves the end onto its last polygon, so the part that cannot be walked is not
    // counted. With no corridor, or when pulling fails, the straight distance stands in.
    float PathLength(const float* from, const float* to, const dtPolyRef* polys, int count) {
        int n = 0;
        if (count <= 0 ||
            dtStatusFailed(query->findStraightPath(from, to, polys, count, straight.data(), nullptr,
                                                   nullptr, &n, kMaxPath)))
            return dtVdist(from, to);
        float length = 0.0f;
        const float* previous = from;
        for (int i = 0; i < n; ++i) {
            length += dtVdist(previous, &straight[static_cast<std::size_t>(i) * 3]);
            previous = &straight[static_cast<std::size_t>(i) * 3];
        }
        return length;
    }
};

// Nothing is baked here; the first call that needs the mesh goes through EnsureMesh.
NavigationSystem::NavigationSystem(World& world)
    : WorldSystem(world), detour_(std::make_unique<Detour>()) {}

// An agent that outlives the system must not keep a pointer to it, nor an index into a crowd about
// to be freed.
NavigationSystem::~NavigationSystem() {
    for (const Entry& entry : agents_) {
        if (NavMeshAgent* agent = entry.agent.Get()) {
            agent->registered_ = false;
            agent->system_ = nullptr;
            agent->crowdIndex_ = -1;
        }
    }
}

// --- the mesh ---------------------------------------------------------------------------------

void NavigationSystem::EnsureMesh() {
    // Scenes are compared by handle and in order, so loading, unloading or reordering them bakes
    // anew. Colliders that change within a scene do not; that takes a call to Rebake.
    const auto& scenes = world().Scenes();
    bool same = baked_ && scenes.size() == bakedScenes_.size();
    for (std::size_t i = 0; same && i < scenes.size(); ++i)
        same = scenes[i].handle == bakedScenes_[i];
    if (!same) Rebake();
}

void NavigationSystem::Rebake() {
    const detail::NavBakeConfig config = detail::ReadBakeConfig(world());
    const detail::NavBakeGeometry geometry = detail::CollectStaticGeometry(world(), config);
    std::string error;
    detail::NavMeshData data = detail::BuildNavMeshData(geometry, config, error);
    if (!error.empty()) Debug::LogError(error);

    // Must come before Clear: it reads the agents' positions out of the crowd that Clear frees.
    RememberPositions();
    detour_->Clear();
    if (data.data) {
        detour_->mesh = dtAllocNavMesh();
        if (!detour_->mesh ||
            dtStatusFailed(detour_->mesh->init(data.data, data.size, DT_TILE_FREE_DATA))) {
            dtFree(data.data);  // a mesh that refused the data does not own it
            dtFreeNavMesh(detour_->mesh);
            detour_->mesh = nullptr;
            Debug::LogError("navigation mesh not baked: Detour refused the mesh");
        }
    }
    if (detour_->mesh) {
        detour_->query = dtAllocNavMeshQuery();
        detour_->query->init(detour_->mesh, kQueryNodes);
        // Detour's public getTile is the const one and the other overload is private, hence the
        // cast. A mesh initialised from a single block of data has one tile, number 0, so its
        // count is the whole mesh's.
        const dtMeshTile* tile = static_cast<const dtNavMesh*>(detour_->mesh)->getTile(0);
        detour_->polygons = tile && tile->header ? tile->header->polyCount : 0;
    }
    bakedScenes_.clear();
    for (const SceneInfo& scene : world().Scenes()) bakedScenes_.push_back(scene.handle);
    // Set even when nothing walkable came out, so an empty world is not baked again in each frame.
    baked_ = true;
    RebuildCrowd(std::max(kInitialCrowd, static_cast<int>(agents_.size())));
}

int NavigationSystem::PolygonCount() {
    EnsureMesh();
    return detour_->polygons;
}

bool NavigationSystem::SamplePosition(const Vector3& point, NavMeshHit& hit, float maxDistance,
                                      int areaMask) {
    // Cleared first, so a failed query does not leave an earlier answer behind.
    hit = NavMeshHit{};
    if (!std::isfinite(maxDistance) || maxDistance < 0.0f) return false;
    EnsureMesh();
    dtQueryFilter filter;
    // The mask is matched against polygon flags, which are 16 bits wide. -1 becomes 0xffff and
    // accepts a polygon with at least one flag set; 0 accepts none.
    filter.setIncludeFlags(static_cast<unsigned short>(areaMask & 0xffff));
    dtPolyRef ref = 0;
    Vec nearest{};
    if (!detour_->Nearest(point, maxDistance, filter, ref, nearest)) return false;
    unsigned char area = 0;
    detour_->mesh->getPolyArea(ref, &area);
    hit.position = FromDt(nearest.data());
    hit.distance = Vector3::Distance(hit.position, point);
    hit.mask = 1 << area;
    hit.hit = true;
    return true;
}

// --- agents in the crowd -----------------------------------------------------------------------

namespace {

// The top speed is passed apart from the agent because Steer lowers it to brake and raises it for
// a written velocity.
dtCrowdAgentParams ParamsOf(const NavMeshAgent& agent, float maxSpeed) {
    dtCrowdAgentParams p{};
    p.radius = agent.Radius();
    p.height = agent.Height();
    p.maxAcceleration = agent.Acceleration();
    p.maxSpeed = maxSpeed;
    // Both ranges grow with the agent: a radius of 0.5 gives 6 m and 15 m. The floor of 0.1 keeps
    // a tiny agent looking at least 1.2 m and 3 m ahead.
    p.collisionQueryRange = std::max(agent.Radius(), 0.1f) * 12.0f;
    p.pathOptimizationRange = std::max(agent.Radius(), 0.1f) * 30.0f;
    p.separationWeight = 2.0f;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION |
                    DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
    // Slot 0 is the avoidance set and the filter that RebuildCrowd adjusts, so these numbers must
    // agree with the ones there.
    p.obstacleAvoidanceType = 0;
    p.queryFilterType = 0;
    p.userData = nullptr;
    return p;
}

}  // namespace

void NavigationSystem::RememberPositions() {
    for (const Entry& entry : agents_) {
        NavMeshAgent* agent = entry.agent.Get();
        if (!agent) continue;
        // The crowd's position wins over the transform's, since an agent that does not write its
        // position may have its transform elsewhere. The index is dropped next, so a crowd rebuild
        // has to follow.
        agent->lastPosition_ = agent->crowdIndex_ >= 0 && detour_->crowd
                                   ? FromDt(detour_->crowd->getAgent(agent->crowdIndex_)->npos)
                                   : agent->transform().Position();
        agent->crowdIndex_ = -1;
    }
}

// Expects lastPosition_ to be up to date, which RememberPositions sees to. Agents keep hasPath_
// without a mesh, so a later bake that yields one plans their paths again.
void NavigationSystem::RebuildCrowd(int capacity) {
    detour_->FreeCrowd();
    if (!detour_->mesh) {
        for (Entry& entry : agents_) {
            if (NavMeshAgent* agent = entry.agent.Get()) {
                agent->crowdIndex_ = -1;
                agent->placementPending_ = false;
                agent->WarnOffMesh(nullptr);
            }
        }
        return;
    }
    detour_->crowd = dtAllocCrowd();
    detour_->crowd->init(capacity, kCrowdMaxRadius, detour_->mesh);
    detour_->capacity = capacity;
    // Starts from the crowd's own values and changes the sampling alone: fewer directions and
    // passes mean less work per agent in an update.
    dtObstacleAvoidanceParams avoidance = *detour_->crowd->getObstacleAvoidanceParams(0);
    avoidance.adaptiveDivs = 5;
    avoidance.adaptiveRings = 2;
    avoidance.adaptiveDepth = 2;
    detour_->crowd->setObstacleAvoidanceParams(0, &avoidance);
    // The crowd has filters of its own; setting the one in Detour does not affect them.
    detour_->crowd->getEditableFilter(0)->setIncludeFlags(kWalkableFlag);
    for (const Entry& entry : agents_) {
        NavMeshAgent* agent = entry.agent.Get();
        if (!agent) continue;
        if (Place(*agent, agent->lastPosition_) && agent->hasPath_) PlanPath(*agent);
    }
}

// The pending mark is cleared even on failure, so an agent off the mesh is not searched for and
// warned about again in the next frame.
bool NavigationSystem::Place(NavMeshAgent& agent, const Vector3& position) {
    agent.placementPending_ = false;
    dtPolyRef ref = 0;
    Vec nearest{};
    if (!detour_->crowd || !detour_->Nearest(position, NavMeshAgent::kPlacementDistance,
                                             detour_->filter, ref, nearest)) {
        RemoveFromCrowd(agent);
        agent.WarnOffMesh(nullptr);
        return false;
    }
    PlaceAt(agent, nearest.data());
    return true;
}

// Adding the agent afresh gives it an empty corridor, so callers plan again when it has a path.
// The point must already lie on the mesh.
void NavigationSystem::PlaceAt(NavMeshAgent& agent, const float* point) {
    RemoveFromCrowd(agent);
    const dtCrowdAgentParams params = ParamsOf(agent, agent.Speed());
    agent.crowdIndex_ = detour_->crowd->addAgent(point, &params);
    if (agent.crowdIndex_ < 0) {
        // A crowd has a fixed number of slots: make one twice the size and put everyone back.
        RememberPositions();
        // RememberPositions took this agent's transform position, as it has no slot; the point
        // asked for replaces it.
        agent.lastPosition_ = FromDt(point);
        // The rebuild places all registered agents, not just those that had slots. With 100
        // registered and a crowd of 32, the new 64 fill up as well and a nested call makes 128.
        RebuildCrowd(detour_->capacity * 2);
        return;
    }
    agent.velocity_ = Vector3::zero;
    agent.cornersFresh_ = false;
    agent.lastPosition_ = FromDt(point);
    if (agent.crowdIndex_ >= 0 && agent.updatePosition_) {
        agent.transform().SetPosition(agent.lastPosition_);
        // Read back because a transform under a parent can return a slightly different position;
        // otherwise rounding could pass for a move by someone else.
        agent.lastPosition_ = agent.transform().Position();
    }
}

void NavigationSystem::RemoveFromCrowd(NavMeshAgent& agent) {
    if (agent.crowdIndex_ >= 0 && detour_->crowd) detour_->crowd->removeAgent(agent.crowdIndex_);
    agent.crowdIndex_ = -1;
}

// Placement waits for the next frame or for PlacePending, so registering does not bake. The
// handle's value is stored beside the reference so that Unregister can find the entry by it.
void NavigationSystem::Register(NavMeshAgent& agent) {
    if (agent.registered_) return;
    agents_.push_back({Ref<NavMeshAgent>(agent), agent.Handle().get()});
    agent.registered_ = true;
    agent.system_ = this;
    agent.placementPending_ = true;
    agent.lastPosition_ = agent.transform().Position();
}

void NavigationSystem::Unregister(NavMeshAgent& agent) {
    if (!agent.registered_) return;
    RemoveFromCrowd(agent);
    std::erase_if(agents_, [&](const Entry& e) { return e.id == agent.Handle().get(); });
    agent.registered_ = false;
    agent.system_ = nullptr;
    agent.placementPending_ = false;
    agent.hasPath_ = false;
    agent.arrived_ = false;
    agent.velocityWritten_ = false;
    agent.velocity_ = Vector3::zero;
    agent.pathStatus_ = NavMeshPathStatus::PathComplete;
}

void NavigationSystem::PlacePending(NavMeshAgent& agent) {
    if (!agent.placementPending_) return;
    EnsureMesh();  // a rebake places every agent, this one included
    if (agent.placementPending_) Place(agent, agent.transform().Position());
}

void NavigationSystem::ParametersChanged(NavMeshAgent& agent) {
    if (agent.crowdIndex_ < 0 || !detour_->crowd) return;
    const dtCrowdAgent* ag = detour_->crowd->getAgent(agent.crowdIndex_);
    // Keeps the crowd's present top speed, which may be lowered for braking or a halt; Steer works
    // out the right one in the next frame.
    const dtCrowdAgentParams params = ParamsOf(agent, ag->params.maxSpeed);
    detour_->crowd->updateAgentParameters(agent.crowdIndex_, &params);
}

// --- paths -------------------------------------------------------------------------------------

bool NavigationSystem::SetDestination(NavMeshAgent& agent, const Vector3& target) {
    agent.destination_ = target;
    // Set before planning, so an agent without a slot keeps its request although this returns
    // false; a crowd rebuild or a Warp plans it once the agent is placed.
    agent.hasPath_ = true;
    agent.arrived_ = false;
    return PlanPath(agent);
}

bool NavigationSystem::PlanPath(NavMeshAgent& agent) {
    agent.replan_ = false;
    dtCrowd* crowd = detour_->crowd;
    if (agent.crowdIndex_ < 0 || !crowd) return false;
    dtCrowdAgent* ag = crowd->getEditableAgent(agent.crowdIndex_);
    dtPolyRef endRef = 0;
    Vec end{};
    if (!detour_->NearestGoal(agent.destination_, endRef, end)) {
        crowd->resetMoveTarget(agent.crowdIndex_);
        agent.hasPath_ = false;
        agent.pathStatus_ = NavMeshPathStatus::PathInvalid;
        return false;
    }
    // A destination that stays in the polygon the path already ends in (a target walking about)
    // only moves the end of the path.
    if (ag->targetState == DT_CROWDAGENT_TARGET_VALID && !ag->partial &&
        ag->corridor.getLastPoly() == endRef) {
        ag->corridor.moveTargetPosition(end.data(), detour_->query, &detour_->filter);
        dtVcopy(ag->targetPos, end.data());
        // The corners from the last update still lead to the old end, so RemainingDistance must
        // measure the corridor itself until the next update.
        agent.cornersFresh_ = false;
        agent.pathStatus_ = NavMeshPathStatus::PathComplete;
        return true;
    }
    const dtPolyRef startRef = ag->corridor.getFirstPoly();
    int count = 0;
    if (!startRef || !detour_->FindPath(startRef, endRef, ag->npos, end.data(), count)) {
        crowd->resetMoveTarget(agent.crowdIndex_);
        agent.hasPath_ = false;
        agent.pathStatus_ = NavMeshPathStatus::PathInvalid;
        return false;
    }
    const dtPolyRef last = detour_->path[static_cast<std::size_t>(count - 1)];
    // True when the goal cannot be reached and also when the corridor was cut at kMaxPath. The
    // corridor's target has to lie in its last polygon, so the end is moved to the closest point
    // there.
    const bool partial = last != endRef;
    Vec corridorEnd = end;
    if (partial) detour_->query->closestPointOnPoly(last, end.data(), corridorEnd.data(), nullptr);
    ag->corridor.setCorridor(corridorEnd.data(), detour_->path.data(), count);
    // Drops the walls gathered around the agent, so the next update collects them anew.
    ag->boundary.reset();
    ag->partial = partial;
    // These fields leave the agent as a finished request through the crowd's own queue would: no
    // pending query, no replan, and the valid state that makes the crowd follow the corridor.
    ag->targetRef = endRef;
    dtVcopy(ag->targetPos, end.data());
    ag->targetPathqRef = DT_PATHQ_INVALID;
    ag->targetReplan = false;
    ag->targetReplanTime = 0.0f;
    ag->targetState = DT_CROWDAGENT_TARGET_VALID;
    agent.cornersFresh_ = false;
    agent.pathStatus_ = partial ? NavMeshPathStatus::PathPartial : NavMeshPathStatus::PathComplete;
    return true;
}

void NavigationSystem::ResetPath(NavMeshAgent& agent) {
    agent.hasPath_ = false;
    agent.arrived_ = false;
    agent.replan_ = false;
    agent.pathStatus_ = NavMeshPathStatus::PathComplete;
    if (agent.crowdIndex_ >= 0 && detour_->crowd)
        detour_->crowd->resetMoveTarget(agent.crowdIndex_);
}

bool NavigationSystem::Warp(NavMeshAgent& agent, const Vector3& position) {
    EnsureMesh();
    dtPolyRef ref = 0;
    Vec nearest{};
    if (!detour_->crowd || !detour_->Nearest(position, NavMeshAgent::kPlacementDistance,
                                             detour_->filter, ref, nearest))
        return false;
    // Otherwise the next frame would place the agent at its transform and undo the warp. It is
    // cleared after the lookup, so a failed warp leaves the agent as it was.
    agent.placementPending_ = false;
    PlaceAt(agent, nearest.data());
    if (agent.hasPath_) PlanPath(agent);
    return agent.crowdIndex_ >= 0;
}

// Zero also means no path or no slot, so on its own it does not prove arrival.
float NavigationSystem::RemainingDistance(const NavMeshAgent& agent) const {
    if (agent.crowdIndex_ < 0 || !agent.hasPath_ || !detour_->crowd) return 0.0f;
    const dtCrowdAgent* ag = detour_->crowd->getAgent(agent.crowdIndex_);
    const dtPathCorridor& corridor = ag->corridor;
    if (agent.cornersFresh_) {
        // Corners right beside the agent are dropped, so with none left the straight line is the
        // rest of the way.
        if (ag->ncorners == 0) return dtVdist(ag->npos, corridor.getTarget());
        // The crowd keeps just the next few corners, and their sum is the whole way if the last
        // one is the path's end: 2 m to a corner and 3 m on gives 5. Otherwise the full corridor
        // is pulled tight below.
        if (ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END) {
            float length = dtVdist(ag->npos, ag->cornerVerts);
            for (int i = 1; i < ag->ncorners; ++i)
                length += dtVdist(&ag->cornerVerts[(i - 1) * 3], &ag->cornerVerts[i * 3]);
            return length;
        }
    }
    return detour_->PathLength(ag->npos, corridor.getTarget(), corridor.getPath(),
                               corridor.getPathCount());
}

// --- the frame ---------------------------------------------------------------------------------

void NavigationSystem::Steer(NavMeshAgent& agent) {
    dtCrowd* crowd = detour_->crowd;
    dtCrowdAgent* ag = crowd->getEditableAgent(agent.crowdIndex_);
    float maxSpeed = agent.Speed();
    // A written velocity lasts for one update. It replaces the current velocity outright, without
    // acceleration, and lifts the top speed if need be: with a speed of 3.5 and 6 written, 6
    // holds.
    if (agent.velocityWritten_) {
        agent.velocityWritten_ = false;
        const Vec v = ToDt(agent.writtenVelocity_);
        dtVcopy(ag->vel, v.data());
        crowd->requestMoveVelocity(agent.crowdIndex_, v.data());
        maxSpeed = std::max(maxSpeed, agent.writtenVelocity_.Magnitude());
        // The velocity request takes the agent off its path. The next frame plans the path again
        // or, without one, clears the request so the agent does not drift on.
        agent.replan_ = agent.hasPath_;
        agent.pendingStop_ = !agent.hasPath_;
    } else {
        if (agent.replan_ && agent.hasPath_) PlanPath(agent);
        if (agent.pendingStop_) {
            agent.pendingStop_ = false;
            if (!agent.hasPath_) crowd->resetMoveTarget(agent.crowdIndex_);
        }
        if (agent.hasPath_ && ag->targetState != DT_CROWDAGENT_TARGET_NONE &&
            ag->targetState != DT_CROWDAGENT_TARGET_VELOCITY) {
            const float stop = agent.StoppingDistance();
            // A path is never shorter than the straight line to its end: an agent that far out
            // has not arrived and is not braking yet, whatever the path's length, and walking
            // the path for its length is the dearest part of a crowd's frame.
            const float speed = agent.Speed();
            // Braking distance v * v / (2 * a): 4 m/s at 8 m/s^2 needs 1 m. Zero acceleration
            // would divide by zero, so it counts as 0.
            const float braking = agent.AutoBraking() && agent.Acceleration() > 0.0f
                                      ? speed * speed / (2.0f * agent.Acceleration())
                                      : 0.0f;
            const float beeline = dtVdist(ag->npos, ag->corridor.getTarget());
            const bool far = beeline > stop + std::max(kResumeMargin, braking);
            // Using the straight line when far does not slow the agent: 1.5 m beyond the stop at 8
            // m/s^2 allows 4.9 m/s, above its 4, so the minimum below keeps 4.
            float remaining = far ? beeline : RemainingDistance(agent);
            // With a stopping distance of 0.5 the agent arrives at 0.5 and sets off again beyond
            // 0.6; in between it keeps its state. The path is kept, so a target that walks away is
            // followed again.
            if (!agent.arrived_ && remaining <= stop) agent.arrived_ = true;
            if (agent.arrived_ && remaining > stop + kResumeMargin) agent.arrived_ = false;
            if (agent.isStopped_ || agent.arrived_) {
                maxSpeed = 0.0f;
            } else if (agent.AutoBraking()) {
                // The speed from which the agent's deceleration stops it at the stopping distance.
                maxSpeed = std::min(maxSpeed, std::sqrt(2.0f * agent.Acceleration() *
                                                        std::max(0.0f, remaining - stop)));
            }
        } else if (agent.isStopped_) {
            maxSpeed = 0.0f;
        }
    }
    // Parameters are copied when the speed or the radius differs; a changed height or acceleration
    // alone does not trigger it, which is what ParametersChanged is for.
    if (ag->params.maxSpeed != maxSpeed || ag->params.radius != agent.Radius()) {
        const dtCrowdAgentParams params = ParamsOf(agent, maxSpeed);
        crowd->updateAgentParameters(agent.crowdIndex_, &params);
    }
}

void NavigationSystem::WriteBack(NavMeshAgent& agent, float dt) {
    const dtCrowdAgent* ag = detour_->crowd->getAgent(agent.crowdIndex_);
    agent.velocity_ = FromDt(ag->vel);
    agent.cornersFresh_ = true;
    const Vector3 position = FromDt(ag->npos);
    Transform& t = agent.transform();
    // The heading turns towards the velocity; a world rotation does not depend on the position,
    // so the two are written together, dirtying the transform once.
    const Vector3 flat{agent.velocity_.x, 0.0f, agent.velocity_.z};
    // The vertical part is dropped so the agent stays upright on slopes, and below kTurnSpeed the
    // direction is too unsteady to face.
    const bool turns = agent.updateRotation_ && flat.Magnitude() > kTurnSpeed;
    Quaternion heading;
    if (turns) {
        // Limits the turn to this frame's share: 120 deg/s over 0.02 s is 2.4 degrees.
        heading = Quaternion::RotateTowards(t.Rotation(), Quaternion::LookRotation(flat),
                                            agent.AngularSpeed() * dt);
    }
    if (agent.updatePosition_) {
        if (turns) {
            t.SetPositionAndRotation(position, heading);
        } else {
            t.SetPosition(position);
        }
        agent.lastPosition_ = t.Position();
    } else {
        // With the transform left to others, this follows the crowd's position, not the
        // transform's.
        agent.lastPosition_ = position;
        if (turns) t.SetRotation(heading);
    }
}

// The passes must stay apart: the crowd moves its agents together, so they are placed and steered
// before its update, and results are read after it.
void NavigationSystem::OnAfterUpdate() {
    EnsureMesh();
    if (!detour_->crowd) return;
    for (const Entry& entry : agents_) {
        NavMeshAgent* agent = entry.agent.Get();
        if (!agent) continue;
        if (agent->placementPending_) {
            Place(*agent, agent->transform().Position());
        } else if (agent->crowdIndex_ >= 0 && agent->updatePosition_ &&
                   Vector3::Distance(agent->transform().Position(), agent->lastPosition_) >
                       kMovedDistance) {
            // Placing gives the agent an empty corridor, so the path to the same destination is
            // planned again from where it was put.
            const bool hadPath = agent->hasPath_;
            if (Place(*agent, agent->transform().Position()) && hadPath) PlanPath(*agent);
        }
    }
    for (const Entry& entry : agents_) {
        NavMeshAgent* agent = entry.agent.Get();
        if (agent && agent->crowdIndex_ >= 0) Steer(*agent);
    }
    const float dt = world().Clock().deltaTime;
    // With time stopped, agents are still placed and steered, but nothing moves and the last
    // velocities stay.
    if (dt <= 0.0f) return;
    detour_->crowd->update(dt, nullptr);
    for (const Entry& entry : agents_) {
        NavMeshAgent* agent = entry.agent.Get();
        if (!agent || agent->crowdIndex_ < 0) continue;
        const dtCrowdAgent* ag = detour_->crowd->getAgent(agent->crowdIndex_);
        // The crowd can replan during its update, so the status is read back from it. Its states
        // between request and result leave the old status standing.
        if (agent->hasPath_ && ag->targetState == DT_CROWDAGENT_TARGET_VALID) {
            agent->pathStatus_ =
                ag->partial ? NavMeshPathStatus::PathPartial : NavMeshPathStatus::PathComplete;
        } else if (agent->hasPath_ && ag->targetState == DT_CROWDAGENT_TARGET_FAILED) {
            agent->pathStatus_ = NavMeshPathStatus::PathInvalid;
        }
        WriteBack(*agent, dt);
    }
}

}  // namespace engine
