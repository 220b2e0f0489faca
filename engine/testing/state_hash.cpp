/*
 * Turns a world into text that two runs can be compared by, and hashes that text. StateText builds
 * one string through a StateWriter that appends to it: the active scene, the object tree by way of
 * WriteObject, then the stored settings and the generator's two numbers. StateHash runs Fnv1a64
 * over the result. The order of the writes and the exact separators are part of the hash, so
 * changing either changes the hashes that come out.
 */
#include "engine/testing/state_hash.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <string_view>

#include "engine/core/world.h"
#include "engine/physics/rigidbody.h"
#include "engine/storage/settings_store.h"

namespace engine {

namespace {

// Holds a reference to the caller's string and no buffer of its own, so the string must outlive
// the writer.
class StateWriter {
public:
    explicit StateWriter(std::string& out) : out_(out) {}

    // `value` in whole units of `step`; non-finite and out-of-range values keep their bits, so
    // they still tell runs apart.
    void Rounded(float value, double step) {
        out_ += ' ';
        const double units = static_cast<double>(value) / step;
        // llround has no defined result outside the range of long long, so units past 9e18, just
        // under its limit of about 9.22e18, are written as raw bits. The '#' keeps such bits from
        // reading as a rounded number.
        if (!std::isfinite(units) || std::fabs(units) > 9e18) {
            out_ += '#';
            Whole(std::bit_cast<std::uint32_t>(value));
            return;
        }
        // With a step of 1e-4, 1.23456 becomes 12346. Rounding to an integer also makes -0.0 and
        // 0.0 read alike.
        const long long whole = std::llround(units);
        Whole(whole);
    }
    // An angle in [0, 360) degrees, rounded to 1e-3 degrees, with 359.9996 reading as 0.
    void Angle(float degrees) {
        out_ += ' ';
        const double units = static_cast<double>(degrees) * 1000.0;
        if (!std::isfinite(units) || std::fabs(units) > 9e18) {
            out_ += '#';
            Whole(std::bit_cast<std::uint32_t>(degrees));
            return;
        }
        // The remainder keeps the sign of its left side: -90 degrees gives -90000, which is lifted
        // to 270000, the same text as 270 degrees.
        long long whole = std::llround(units) % 360000;
        if (whole < 0) whole += 360000;
        Whole(whole);
    }
    void Vector(const Vector3& v, double step) {
        Rounded(v.x, step);
        Rounded(v.y, step);
        Rounded(v.z, step);
    }
    template <class T>
    void Whole(T value) {
        // The longest 64-bit integer takes 20 characters, so to_chars has room and its error code
        // needs no check.
        char buffer[24];
        const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
        out_.append(buffer, end);
    }
    void Text(std::string_view text) { out_ += text; }
    // Free text (names, keys, values) goes with its length, so no text can pass for another line.
    void Sized(std::string_view text) {
        Whole(text.size());
        out_ += ':';
        out_ += text;
    }
    void Char(char c) { out_ += c; }

private:
    std::string& out_;
};

void WriteObject(StateWriter& w, const GameObject& go, std::string& path) {
    if (!go.Alive()) return;
    // One path buffer serves the whole walk: each call appends its own name and cuts back to this
    // length before returning, so siblings start from the same parent path.
    const std::size_t parentLength = path.size();
    if (!path.empty()) path += '/';
    path += go.Name();
    const Transform& t = go.transform();
    w.Text("o ");
    w.Sized(path);
    w.Text(go.ActiveSelf() ? " 1" : " 0");
    w.Vector(t.LocalPosition(), 1e-4);
    const Vector3 euler = t.LocalEulerAngles();
    w.Angle(euler.x);
    w.Angle(euler.y);
    w.Angle(euler.z);
    w.Vector(t.LocalScale(), 1e-4);
    w.Char('\n');
    for (const auto& c : go.Components()) {
        const auto* body = dynamic_cast<const Rigidbody*>(c.get());
        if (!body || !body->Alive()) continue;
        w.Text("b");
        w.Vector(body->Velocity(), 1e-3);
        w.Vector(body->AngularVelocity(), 1e-3);
        w.Char('\n');
    }
    for (const Transform* child : t.Children()) WriteObject(w, child->gameObject(), path);
    path.resize(parentLength);
}

}  // namespace

// Takes a non-const world because reading the settings makes it current for a while; the world
// that was current before, if there was one, is put back afterwards.
std::string StateText(World& world) {
    std::string out;
    StateWriter w(out);
    if (const SceneInfo* active = world.SceneData(world.ActiveScene())) {
        w.Text("scene ");
        w.Sized(active->name);
        w.Char('\n');
    }
    std::string path;
    for (const SceneInfo& scene : world.Scenes()) {
        for (const GameObject* root : scene.roots) WriteObject(w, *root, path);
    }

    // The stored settings are the current world's; read this world's.
    World* previous = World::Current();
    world.MakeCurrent();
    SettingsStore::Current().ForEachValue(
        [&w](std::string_view key, const SettingsStore::Value& value) {
            w.Text("s ");
            w.Sized(key);
            // The type letter keeps an int 1 and a float 1 apart.
            if (const int* i = std::get_if<int>(&value)) {
                w.Text(" i ");
                w.Whole(*i);
            } else if (const float* f = std::get_if<float>(&value)) {
                w.Text(" f ");
                w.Whole(std::bit_cast<std::uint32_t>(*f));  // stored exactly, so compared exactly
            } else {
                w.Text(" s ");
                w.Sized(std::get<std::string>(value));
            }
            w.Char('\n');
        });
    if (previous) previous->MakeCurrent();

    w.Text("r ");
    w.Whole(world.Rng().State());
    w.Char(' ');
    w.Whole(world.Rng().Increment());
    w.Char('\n');
    return out;
}

std::uint64_t Fnv1a64(std::string_view bytes) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (const char c : bytes) {
        // Without the cast, a signed char above 0x7F would be sign-extended and flip the upper
        // bits of the hash as well.
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ull;
    }
    return hash;
}

std::uint64_t StateHash(World& world) {
    return Fnv1a64(StateText(world));
}

}  // namespace engine
