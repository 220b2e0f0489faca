/*
 * Checks rays, axis-aligned boxes and planes against values worked out by hand. Queries with many
 * interesting inputs run over a table of cases, and each case is put in the failure trace so that
 * a broken row can be recognised. A last argument of 0.0f to VectorNear allows no tolerance; the
 * other comparisons leave room for rounding.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/bounds.h"
#include "engine/math/math_test_support.h"
#include "engine/math/plane.h"
#include "engine/math/ray.h"

namespace engine {
namespace {

using math_test::VectorNear;

TEST(MathRayTest, NormalisesItsDirection) {
    const Ray ray({1.0f, 2.0f, 3.0f}, {0.0f, 0.0f, 10.0f});
    EXPECT_TRUE(VectorNear(ray.direction, Vector3::forward, 0.0f));
    // With a unit direction the parameter is a true distance: z = 3 + 2.5 = 5.5, where the
    // direction as given would have led to 28.
    EXPECT_TRUE(VectorNear(ray.GetPoint(2.5f), {1.0f, 2.0f, 5.5f}));
    // Negative distances are allowed and give points behind the origin.
    EXPECT_TRUE(VectorNear(ray.GetPoint(-1.0f), {1.0f, 2.0f, 2.0f}));
    EXPECT_TRUE(VectorNear(Ray(Vector3::zero, {3.0f, 4.0f, 0.0f}).direction, {0.6f, 0.8f, 0.0f}));
    EXPECT_TRUE(VectorNear(Ray().direction, Vector3::forward, 0.0f));
}

TEST(MathBoundsTest, SizeCornersAndGrowth) {
    // The constructor takes the full size, whereas the stored extents are half of it.
    Bounds b({1.0f, 2.0f, 3.0f}, {2.0f, 4.0f, 6.0f});
    EXPECT_TRUE(VectorNear(b.extents, {1.0f, 2.0f, 3.0f}, 0.0f));
    EXPECT_TRUE(VectorNear(b.Size(), {2.0f, 4.0f, 6.0f}, 0.0f));
    EXPECT_TRUE(VectorNear(b.Min(), {0.0f, 0.0f, 0.0f}, 0.0f));
    EXPECT_TRUE(VectorNear(b.Max(), {2.0f, 4.0f, 6.0f}, 0.0f));

    // Extents come first, (3 - -1) / 2 = 2 in x, and the centre follows as min + extents = 1.
    b.SetMinMax({-1.0f, -1.0f, -1.0f}, {3.0f, 1.0f, 1.0f});
    EXPECT_TRUE(VectorNear(b.center, {1.0f, 0.0f, 0.0f}, 0.0f));
    EXPECT_TRUE(VectorNear(b.extents, {2.0f, 1.0f, 1.0f}, 0.0f));

    // Only y lies outside the box, so just the upper y face moves, from 1 to 5.
    b.Encapsulate(Vector3{0.0f, 5.0f, 0.0f});
    EXPECT_TRUE(VectorNear(b.Min(), {-1.0f, -1.0f, -1.0f}));
    EXPECT_TRUE(VectorNear(b.Max(), {3.0f, 5.0f, 1.0f}));
    b.Encapsulate(Vector3{0.0f, 0.0f, 0.0f});  // already inside: unchanged
    EXPECT_TRUE(VectorNear(b.Max(), {3.0f, 5.0f, 1.0f}));
    // The other box spans z from -5 to -3 and is narrower in x and y, so only the lower z face
    // moves.
    b.Encapsulate(Bounds({0.0f, 0.0f, -4.0f}, {1.0f, 1.0f, 2.0f}));
    EXPECT_TRUE(VectorNear(b.Min(), {-1.0f, -1.0f, -5.0f}));
    EXPECT_TRUE(VectorNear(b.Max(), {3.0f, 5.0f, 1.0f}));

    // Expand adds to the size, so each face moves by half the amount.
    Bounds unit(Vector3::zero, Vector3::one);
    unit.Expand(1.0f);
    EXPECT_TRUE(VectorNear(unit.Size(), {2.0f, 2.0f, 2.0f}));
    // Amounts apply per axis and may be negative: the size goes from 2, 2, 2 to 4, 2, 1.
    unit.Expand({2.0f, 0.0f, -1.0f});
    EXPECT_TRUE(VectorNear(unit.Size(), {4.0f, 2.0f, 1.0f}));
    EXPECT_TRUE(VectorNear(unit.center, Vector3::zero, 0.0f));
    unit.SetSize({6.0f, 6.0f, 6.0f});
    EXPECT_TRUE(VectorNear(unit.extents, {3.0f, 3.0f, 3.0f}, 0.0f));
}

TEST(MathBoundsTest, PointQueriesIncludeTheFaces) {
    const Bounds b(Vector3::zero, {2.0f, 2.0f, 2.0f});
    struct Case {
        Vector3 point;
        bool inside;
        Vector3 closest;
        float sqrDistance;
    };
    // The box reaches from -1 to 1 on each axis. For the point (2, -3, 0.5) the overshoot is 1 in
    // x and 2 in y, giving 1 + 4 = 5. The last row is outside by only 1e-4; its squared distance
    // is below the tolerance used here, so Contains and ClosestPoint are what tell it from a point
    // on the face.
    const Case cases[] = {
        {{0.5f, -0.5f, 0.0f}, true, {0.5f, -0.5f, 0.0f}, 0.0f},
        {{1.0f, 1.0f, 1.0f}, true, {1.0f, 1.0f, 1.0f}, 0.0f},    // a corner
        {{-1.0f, 0.0f, 0.3f}, true, {-1.0f, 0.0f, 0.3f}, 0.0f},  // a face
        {{3.0f, 0.0f, 0.0f}, false, {1.0f, 0.0f, 0.0f}, 4.0f},
        {{2.0f, -3.0f, 0.5f}, false, {1.0f, -1.0f, 0.5f}, 5.0f},
        {{2.0f, 2.0f, 2.0f}, false, {1.0f, 1.0f, 1.0f}, 3.0f},
        {{1.0001f, 0.0f, 0.0f}, false, {1.0f, 0.0f, 0.0f}, 1e-8f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.point);
        EXPECT_EQ(b.Contains(c.point), c.inside);
        EXPECT_TRUE(VectorNear(b.ClosestPoint(c.point), c.closest, 0.0f));
        EXPECT_NEAR(b.SqrDistance(c.point), c.sqrDistance, 1e-6f);
    }
}

TEST(MathBoundsTest, IntersectsCountsTouchingBoxes) {
    const Bounds b(Vector3::zero, {2.0f, 2.0f, 2.0f});
    struct Case {
        Bounds other;
        bool expected;
    };
    // A box of size 2 centred at x = 2 starts at 1, exactly where the tested box ends; moved to
    // 2.01 it starts at 1.01 and leaves a gap.
    const Case cases[] = {
        {Bounds({0.5f, 0.5f, 0.5f}, Vector3::one), true},
        {Bounds(Vector3::zero, {0.1f, 0.1f, 0.1f}), true},       // inside
        {Bounds(Vector3::zero, {10.0f, 10.0f, 10.0f}), true},    // around
        {Bounds({2.0f, 0.0f, 0.0f}, {2.0f, 2.0f, 2.0f}), true},  // sharing a face
        {Bounds({2.0f, 2.0f, 2.0f}, {2.0f, 2.0f, 2.0f}), true},  // sharing a corner
        {Bounds({2.01f, 0.0f, 0.0f}, {2.0f, 2.0f, 2.0f}), false},
        {Bounds({0.0f, 0.0f, -5.0f}, {2.0f, 2.0f, 2.0f}), false},  // apart on one axis only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.other);
        EXPECT_EQ(b.Intersects(c.other), c.expected);
        // The answer must not depend on which box is asked.
        EXPECT_EQ(c.other.Intersects(b), c.expected);
    }
}

TEST(MathBoundsTest, IntersectRayReportsTheEntryDistance) {
    // The box spans z from 9 to 11 and x and y from -1 to 1, so a straight ray from the origin
    // enters after 9.
    const Bounds b({0.0f, 0.0f, 10.0f}, {2.0f, 2.0f, 2.0f});
    struct Case {
        Ray ray;
        bool hit;
        float distance;
    };
    // The slanted ray travels sqrt(1.0025) for each unit of z and is at x = 0.45 when it meets the
    // near face. The diagonal one reaches x = -1 and z = 9 together, 4 units along both axes, and
    // so enters at an edge after 4 * sqrt(2).
    const Case cases[] = {
        {Ray(Vector3::zero, Vector3::forward), true, 9.0f},
        {Ray({0.5f, 0.5f, 20.0f}, Vector3::back), true, 9.0f},
        {Ray(Vector3::zero, {0.05f, 0.0f, 1.0f}), true, 9.0f * std::sqrt(1.0f + 0.0025f)},
        {Ray({0.0f, 0.0f, 10.0f}, Vector3::up), true, 0.0f},  // starts inside
        {Ray(Vector3::zero, Vector3::back), false, 0.0f},     // points away
        {Ray({0.0f, 5.0f, 0.0f}, Vector3::forward), false, 0.0f},
        // Parallel to a pair of faces: hits only between them, the faces included.
        {Ray({1.0f, 0.0f, 0.0f}, Vector3::forward), true, 9.0f},
        {Ray({1.001f, 0.0f, 0.0f}, Vector3::forward), false, 0.0f},
        // Grazing an edge counts.
        {Ray({1.0f, 1.0f, 0.0f}, Vector3::forward), true, 9.0f},
        {Ray({-5.0f, 0.0f, 5.0f}, {1.0f, 0.0f, 1.0f}), true, 4.0f * std::sqrt(2.0f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ray);
        float distance = -1.0f;
        EXPECT_EQ(b.IntersectRay(c.ray, &distance), c.hit);
        // The distance is written only on a hit, so for a miss there is nothing to compare.
        if (c.hit) {
            EXPECT_NEAR(distance, c.distance, 1e-4f);
        }
        // The distance is optional; leaving it out must not change the answer.
        EXPECT_EQ(b.IntersectRay(c.ray), c.hit);
    }
}

TEST(MathPlaneTest, ConstructorsNormaliseAndAgree) {
    const Plane fromPoint({0.0f, 2.0f, 0.0f}, Vector3{5.0f, 3.0f, -1.0f});
    EXPECT_TRUE(VectorNear(fromPoint.normal, Vector3::up, 0.0f));
    // The stored distance is minus the dot product of the normal and a point on the plane: here
    // -(1 * 3). It is the plane's signed distance to the origin.
    EXPECT_FLOAT_EQ(fromPoint.distance, -3.0f);

    // The normal is shortened from length 4 to 1 while the distance is kept as given, so callers
    // state it in units of the unit normal.
    const Plane fromDistance({0.0f, 0.0f, -4.0f}, 2.0f);
    EXPECT_TRUE(VectorNear(fromDistance.normal, Vector3::back, 0.0f));
    EXPECT_FLOAT_EQ(fromDistance.distance, 2.0f);

    // Points that run clockwise seen from above give an upward normal.
    const Plane clockwise({0.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 0.0f});
    EXPECT_TRUE(VectorNear(clockwise.normal, Vector3::up));
    EXPECT_FLOAT_EQ(clockwise.distance, -1.0f);
    // Swapping two points reverses the winding, which turns the normal over and changes the sign
    // of the distance.
    const Plane reversed({0.0f, 1.0f, 0.0f}, {1.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 1.0f});
    EXPECT_TRUE(VectorNear(reversed.normal, Vector3::down));
    EXPECT_FLOAT_EQ(reversed.distance, 1.0f);
}

TEST(MathPlaneTest, PointQueries) {
    const Plane ground(Vector3::up, Vector3{0.0f, 1.0f, 0.0f});  // y = 1, facing up
    struct Case {
        Vector3 point;
        float distance;
        bool side;
        Vector3 closest;
    };
    const Case cases[] = {
        {{3.0f, 4.0f, -2.0f}, 3.0f, true, {3.0f, 1.0f, -2.0f}},
        {{0.0f, -1.0f, 7.0f}, -2.0f, false, {0.0f, 1.0f, 7.0f}},
        {{5.0f, 1.0f, 5.0f}, 0.0f, false, {5.0f, 1.0f, 5.0f}},  // on the plane: not the front
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.point);
        EXPECT_FLOAT_EQ(ground.GetDistanceToPoint(c.point), c.distance);
        EXPECT_EQ(ground.GetSide(c.point), c.side);
        EXPECT_TRUE(VectorNear(ground.ClosestPointOnPlane(c.point), c.closest));
    }
    EXPECT_TRUE(ground.SameSide({0.0f, 2.0f, 0.0f}, {9.0f, 50.0f, -9.0f}));
    // A point on the plane does not count as in front, so it shares a side with points behind it.
    EXPECT_TRUE(ground.SameSide({0.0f, 1.0f, 0.0f}, {0.0f, -3.0f, 0.0f}));
    EXPECT_FALSE(ground.SameSide({0.0f, 2.0f, 0.0f}, {0.0f, 0.0f, 0.0f}));
}

TEST(MathPlaneTest, RaycastHitsOnlyAheadAndNotWhenParallel) {
    const Plane wall(Vector3::back, Vector3{0.0f, 0.0f, 5.0f});  // z = 5, facing back
    struct Case {
        Ray ray;
        bool hit;
        float enter;
    };
    // The slanted ray has the unit direction (0, 0.6, 0.8) and needs 5 / 0.8 = 6.25 to reach z =
    // 5. A plane behind the origin is a miss that still reports its negative distance, and a
    // parallel ray reports 0 even when it lies in the plane.
    const Case cases[] = {
        {Ray(Vector3::zero, Vector3::forward), true, 5.0f},
        {Ray({1.0f, 1.0f, 10.0f}, Vector3::back), true, 5.0f},  // from behind the plane
        {Ray(Vector3::zero, {0.0f, 3.0f, 4.0f}), true, 6.25f},
        {Ray(Vector3::zero, Vector3::back), false, -5.0f},    // plane is behind the origin
        {Ray(Vector3::zero, Vector3::right), false, 0.0f},    // parallel
        {Ray({0.0f, 0.0f, 5.0f}, Vector3::up), false, 0.0f},  // parallel, in the plane
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ray);
        // A value no case expects. Unlike the box test, this one compares the distance after a
        // miss too, so Raycast has to write it every time.
        float enter = 123.0f;
        EXPECT_EQ(wall.Raycast(c.ray, enter), c.hit);
        EXPECT_NEAR(enter, c.enter, 1e-5f);
    }
}

TEST(MathPlaneTest, FlipAndTranslate) {
    Plane p(Vector3::up, Vector3{0.0f, 2.0f, 0.0f});
    const Vector3 above{0.0f, 5.0f, 0.0f};
    const Plane flipped = p.Flipped();
    EXPECT_TRUE(VectorNear(flipped.normal, Vector3::down, 0.0f));
    EXPECT_FLOAT_EQ(flipped.GetDistanceToPoint(above), -3.0f);
    p.Flip();
    // Also shows that Flipped left p alone: had it changed p, this second flip would have brought
    // the distance back to +3.
    EXPECT_FLOAT_EQ(p.GetDistanceToPoint(above), -3.0f);
    p.Flip();

    // Moving the plane up by 1 brings it closer to a point above it.
    const Plane moved = Plane::Translate(p, {7.0f, 1.0f, 0.0f});
    // The plane now lies at y = 3, leaving 5 - 3 = 2; the shift of 7 in x runs along the plane and
    // has no effect.
    EXPECT_FLOAT_EQ(moved.GetDistanceToPoint(above), 2.0f);
    // The member form moves p itself. The static form above returned a new plane, so p starts from
    // y = 2 and ends at 0.
    p.Translate({0.0f, -2.0f, 0.0f});
    EXPECT_FLOAT_EQ(p.GetDistanceToPoint(above), 5.0f);
}

}  // namespace
}  // namespace engine
