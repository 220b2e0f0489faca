/*
 * Runs a small scripted scene: a fountain spawns copies of a template around a ring, and each
 * spark logs its place and destroys itself after a delay. SparkFountain does its work in a routine
 * started from Start, then raises onFinished with the number of copies made; Announcer::Announce
 * has the matching int parameter. The VEXA_COMPONENT blocks register the fields and the operation
 * by name.
 */
#include "apps/vexa/demo.h"

#include "engine/core/debug.h"
#include "engine/scene/instantiate.h"
#include "engine/scene/type_registry.h"

namespace vexa_app {

using namespace engine;

void SparkFountain::Start() {
    Debug::LogFormat("<color=cyan>[DEMO]</color> Fountain '{0}' starts: {1} sparks every {2} s",
                     Name(), count, interval);
    StartRoutine(Spawn());
}

// With a count of zero or less the loop is skipped, and listeners still hear 0 after the final
// wait.
Routine SparkFountain::Spawn() {
    int spawned = 0;
    for (int i = 0; i < count; ++i) {
        co_await WaitForSeconds(interval);
        // Tested after each wait, not once up front. Leaving here skips onFinished and the quit as
        // well.
        if (!spark) {
            Debug::LogWarning("[DEMO] The fountain has no spark template", this);
            co_return;
        }
        // Spreads the sparks evenly: a count of 4 gives 0, 90, 180 and 270 degrees. The division
        // is reached only when count is above zero.
        const float angle = 360.0f * static_cast<float>(i) / static_cast<float>(count);
        const Vector3 offset = Quaternion::Euler(0.0f, angle, 0.0f) * Vector3(0.0f, 0.0f, radius);
        GameObject* copy =
            Instantiate(*spark, transform().Position() + offset, Quaternion::identity);
        // A world at its object ceiling copies nothing (and has said so); the ring has a gap.
        if (!copy) continue;
        copy->SetName(Format("Spark {0}", i + 1));
        ++spawned;
    }
    // Outlasts the default spark lifetime of 0.75 s, so by default the last spark is gone before
    // listeners are told.
    co_await WaitForSeconds(1.0f);
    onFinished.Invoke(spawned);
    if (quitWhenDone) Application::Quit();
}

void Spark::Start() {
    const Vector3 p = transform().Position();
    Debug::LogFormat("[DEMO] {0} at ({1:F2}, {2:F2}, {3:F2}) for {4} s", Name(), p.x, p.y, p.z,
                     lifetime);
    Object::Destroy(gameObject(), lifetime);
}

void Announcer::Announce(int value) {
    Debug::LogFormat("{0} {1} heard: {2} sparks", prefix, Name(), value);
}

VEXA_COMPONENT(SparkFountain, Behaviour) {
    type.Field("interval", &SparkFountain::interval)
        .Doc("s", "time between two sparks")
        .Field("count", &SparkFountain::count)
        .Doc("", "sparks spawned in all")
        .Field("radius", &SparkFountain::radius)
        .Doc("m", "radius of the ring they appear on")
        .Field("spark", &SparkFountain::spark)
        .Doc("", "a template")
        .Field("onFinished", &SparkFountain::onFinished)
        .Doc("", "raised with the number spawned")
        .Field("quitWhenDone", &SparkFountain::quitWhenDone)
        .Doc("", "end the run once the last spark is gone");
}

VEXA_COMPONENT(Spark, Behaviour) {
    type.Field("lifetime", &Spark::lifetime).Doc("s", "how long the spark lasts");
}

VEXA_COMPONENT(Announcer, Behaviour) {
    type.Field("prefix", &Announcer::prefix)
        .Doc("", "written before every line it logs")
        .Operation("Announce", &Announcer::Announce);
}

}  // namespace vexa_app
