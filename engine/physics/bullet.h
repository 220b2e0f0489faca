/*
 * Copies vectors and quaternions between the engine's types and Bullet's, and asks Bullet's GJK
 * detector for the point of a convex shape nearest to a given point. The copies go component by
 * component with no change of axes or scale, so a value taken to Bullet and back is unchanged. The
 * functions are inline because several sources may include them.
 */
#pragma once

// Bullet's headers, for the physics sources only. They are not written for our warning level, so
// they are read as system headers.
#pragma GCC system_header

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btDefaultCollisionConfiguration.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <BulletCollision/CollisionShapes/btTriangleCallback.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>
#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>
#include <BulletDynamics/ConstraintSolver/btSequentialImpulseConstraintSolver.h>
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>
#include <LinearMath/btConvexHullComputer.h>
#include <LinearMath/btTransform.h>

#include "engine/math/math.h"

namespace engine::detail {

inline btVector3 ToBt(const Vector3& v) {
    return btVector3(v.x, v.y, v.z);
}
inline Vector3 FromBt(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
// Both sides keep w last; another order would still compile, but give a different rotation.
inline btQuaternion ToBt(const Quaternion& q) {
    return btQuaternion(q.x, q.y, q.z, q.w);
}
inline Quaternion FromBt(const btQuaternion& q) {
    return {q.x(), q.y(), q.z(), q.w()};
}

// Bullet's point of a convex shape placed at `pose` nearest to `point` (a zero-radius probe);
// `point` itself when the query finds none. Without its margin the surface is the shape itself.
inline Vector3 GjkClosestPoint(const btConvexShape& shape, const btTransform& pose,
                               const Vector3& point, bool ignoreMargin) {
    // The detector compares two convex shapes, so a sphere with neither radius nor margin plays
    // the part of the point.
    btSphereShape probe(0.0f);
    probe.setMargin(0.0f);
    btVoronoiSimplexSolver simplex;
    btGjkPairDetector gjk(&probe, &shape, &simplex, nullptr);
    gjk.setIgnoreMargin(ignoreMargin);
    btGjkPairDetector::ClosestPointInput input;
    // btTransform's default constructor sets nothing and setOrigin writes only the translation, so
    // the rotation must be set first.
    input.m_transformA.setIdentity();
    input.m_transformA.setOrigin(ToBt(point));
    input.m_transformB = pose;
    btPointCollector result;
    gjk.getClosestPoints(input, result, nullptr);
    // The collector's point lies on the second shape given to the detector, which is why the probe
    // goes first; swapped, this would return the probe's own position.
    return result.m_hasResult ? FromBt(result.m_pointInWorld) : point;
}

}  // namespace engine::detail
