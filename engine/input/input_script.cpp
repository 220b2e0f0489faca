/*
 * Turns a JSON timeline into a list of timed actions and runs them against a world's simulated
 * devices, keyboard, mouse and focus. Loading and playing are separate: ReadScript sends each
 * entry through ReadEntry, which checks it with an EntryReader and has the entry kind's reader
 * return an Apply closure holding its own copies of the values. Play then records the starting
 * frame and time, and Advance calls the closures that have come due. Entries share a set of
 * connected handles while loading and a map from handle to runtime id while playing.
 */
#include "engine/input/input_script.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <set>
#include <span>

#include <nlohmann/json.hpp>

#include "engine/core/debug.h"
#include "engine/input/input_system.h"
#include "engine/scene/data_reader.h"
#include "engine/scene/scene_loader.h"
#include "engine/scene/type_registry.h"
#include "engine/xr/xr_runtime.h"

namespace engine {

namespace {

using json = nlohmann::json;
using C = InputDeviceCharacteristics;

// Reads one entry through the data files' loading context: numbers are checked there.
class EntryReader : public DataReader {
public:
    EntryReader(const std::string& file, std::size_t index, const json& entry)
        : DataReader(file), index_(index), entry_(entry) {
        // Errors count entries from 1, so index 0 reads "entry 1". FindKind extends this label
        // once it knows the kind.
        SetEntry("entry " + std::to_string(index_ + 1));
    }

    const json& entry() const { return entry_; }
    const std::string& kind() const { return kind_; }

    // Finds the one key of `kinds` that says what the entry does.
    void FindKind(std::span<const std::string_view> kinds) {
        if (!entry_.is_object()) Fail("must be an object");
        for (std::string_view k : kinds) {
            if (!entry_.contains(std::string(k))) continue;
            // Which key is named first follows the order of `kinds`, not of the file: an entry
            // with "focus" and "keyDown" fails with has both "keyDown" and "focus".
            if (!kind_.empty()) Fail("has both \"" + kind_ + "\" and \"" + std::string(k) + "\"");
            kind_ = std::string(k);
        }
        if (kind_.empty()) {
            std::string list;
            // Joins the kinds as "a, b or c": nothing before the first, " or " before the last, a
            // comma before the others.
            for (std::size_t i = 0; i < kinds.size(); ++i)
                list += std::string(i == 0                  ? ""
                                    : i + 1 == kinds.size() ? " or "
                                                            : ", ") +
                        std::string(kinds[i]);
            Fail("says nothing to do (" + list + ")");
        }
        // From here on errors also carry the kind, as in entry 2 ("device"), so FindKind has to
        // run before the other checks.
        SetEntry("entry " + std::to_string(index_ + 1) + " (\"" + kind_ + "\")");
    }

    // Rejects keys the entry's kind does not use, so a misspelt key fails instead of vanishing.
    void AllowOnly(std::span<const std::string_view> keys) const {
        for (const auto& [key, value] : entry_.items()) {
            // These keys belong to the entry itself, whatever its kind, so the rows of EntryKinds
            // don't list them.
            if (key == "frame" || key == "at" || key == kind_) continue;
            if (std::find(keys.begin(), keys.end(), key) == keys.end())
                Fail("unknown key \"" + key + "\"");
        }
    }

    std::string String(const json& v, const std::string& what) {
        if (!v.is_string()) Fail(what + " must be a string");
        return v.get<std::string>();
    }
    bool Bool(const json& v, const std::string& what) {
        if (!v.is_boolean()) Fail(what + " must be true or false");
        return v.get<bool>();
    }
    float Number(const json& v, const std::string& what) {
        if (!v.is_number()) Fail(what + " must be a number");
        auto& self = *this;
        // The scope puts the field's name into errors raised inside ReadFloat, such as field
        // 'devicePosition'. That message adds its own quotes, so the ones in `what` are taken off
        // first.
        Scope scope(self, Unquoted(what));
        return detail::ReadFloat(v, self);
    }
    static std::string_view Unquoted(std::string_view what) {
        if (what.size() >= 2 && what.front() == '"' && what.back() == '"')
            what = what.substr(1, what.size() - 2);
        return what;
    }
    // Accepts a lone string as a list of one, so "Space" and ["Space"] give the same result. An
    // empty list is accepted and gives no names.
    std::vector<std::string> Names(const json& v, const std::string& what) {
        std::vector<std::string> out;
        if (v.is_string()) {
            out.push_back(v.get<std::string>());
            return out;
        }
        if (!v.is_array()) Fail(what + " must be a name or a list of names");
        for (const auto& n : v) out.push_back(String(n, what + " items"));
        return out;
    }
    void Floats(const json& v, const std::string& what, float* out, std::size_t n) {
        // The count must match exactly: [1] for a two-number value fails here, before `out` is
        // written.
        if (!v.is_array() || v.size() != n)
            Fail(what + " must be a list of " + std::to_string(n) + " numbers");
        for (std::size_t i = 0; i < n; ++i) out[i] = Number(v[i], what);
    }
    Vector2 Vec2(const json& v, const std::string& what) {
        Vector2 out;
        // Floats fills x and then y through this pointer, so it relies on the two lying next to
        // each other in Vector2. Vec3 does the same with three.
        Floats(v, what, &out.x, 2);
        return out;
    }
    Vector3 Vec3(const json& v, const std::string& what) {
        Vector3 out;
        Floats(v, what, &out.x, 3);
        return out;
    }
    // Euler degrees [x, y, z], or {"x", "y", "z", "w"}.
    Quaternion Rotation(const json& v, const std::string& what) {
        // An object is taken as the quaternion itself, and one with all four parts zero is
        // refused; a list goes through Vec3 as degrees.
        if (v.is_object()) {
            auto& self = *this;
            Scope scope(self, Unquoted(what));
            return detail::ReadQuaternion(v, self);
        }
        return Quaternion::Euler(Vec3(v, what));
    }
    // The entry's frame or time, in place.
    void Timing(detail::ScriptEntry& out) {
        const bool hasFrame = entry_.contains("frame");
        const bool hasTime = entry_.contains("at");
        // Equal flags mean that both keys are there or neither is, and both cases are refused.
        if (hasFrame == hasTime) Fail("needs exactly one of \"frame\" and \"at\"");
        if (hasFrame) {
            const json& f = entry_["frame"];
            // Catches non-numbers and negative integers with a plain message. Other numbers, such
            // as 1e30, go on to ReadWhole, which reports them under the field name "frame".
            if (!f.is_number() || (f.is_number_integer() && f.get<long long>() < 0))
                Fail("\"frame\" must be a whole number from 0 on");
            auto& self = *this;
            Scope scope(self, "frame");
            out.frame = detail::ReadWhole(f, self, 0, std::numeric_limits<std::int64_t>::max());
        } else {
            const float t = Number(entry_["at"], "\"at\"");
            if (t < 0.0f) Fail("\"at\" must be 0 seconds or later");
            out.byTime = true;
            out.seconds = static_cast<double>(t);
        }
    }

private:
    std::size_t index_;
    // Refers to the caller's JSON, which must outlive this reader. Anything kept for playing has
    // to be copied out.
    const json& entry_;
    // Empty until FindKind has succeeded; FindKind also relies on that to notice a second kind.
    std::string kind_;
};

InputFeature Feature(EntryReader& r, const std::string& name) {
    const auto f = FeatureFromName(name);
    if (!f) r.Fail("unknown feature \"" + name + "\"");
    return *f;
}

// Builds a whole device description for "connect" and "reconfigure". The keys are looked up in a
// fixed order, so their order in the file doesn't matter: the preset lays the base, and the later
// keys replace or trim parts of it.
XRDeviceDescription Description(EntryReader& r) {
    const json& e = r.entry();
    XRDeviceDescription d;
    bool kindGiven = false;
    if (auto p = e.find("preset"); p != e.end()) {
        const std::string preset = r.String(*p, "\"preset\"");
        kindGiven = true;
        if (preset == "Headset") {
            d = XRDeviceDescription::Headset();
        } else if (preset == "LeftController") {
            d = XRDeviceDescription::Controller(C::Left);
        } else if (preset == "RightController") {
            d = XRDeviceDescription::Controller(C::Right);
        } else if (preset == "Tracker") {
            d = XRDeviceDescription::Tracker(C::None);
        } else if (preset == "LeftTracker") {
            d = XRDeviceDescription::Tracker(C::Left);
        } else if (preset == "RightTracker") {
            d = XRDeviceDescription::Tracker(C::Right);
        } else {
            r.Fail("unknown preset \"" + preset +
                   "\" (Headset, LeftController, RightController, Tracker, LeftTracker or "
                   "RightTracker)");
        }
    }
    if (auto c = e.find("characteristics"); c != e.end()) {
        kindGiven = true;
        // Cleared first, so the list replaces the preset's flags instead of adding to them; the
        // rest of the preset stays.
        d.characteristics = C::None;
        for (const std::string& name : r.Names(*c, "\"characteristics\"")) {
            const auto flag = CharacteristicFromName(name);
            if (!flag) r.Fail("unknown characteristic \"" + name + "\"");
            d.characteristics |= *flag;
        }
    }
    if (!kindGiven) r.Fail("needs a \"preset\" or \"characteristics\"");
    if (auto n = e.find("name"); n != e.end()) d.name = r.String(*n, "\"name\"");
    if (auto m = e.find("manufacturer"); m != e.end())
        d.manufacturer = r.String(*m, "\"manufacturer\"");
    if (auto s = e.find("serial"); s != e.end()) d.serialNumber = r.String(*s, "\"serial\"");
    if (auto rep = e.find("reports"); rep != e.end()) {
        // "reports" also starts from nothing and replaces the set. "unreported" comes after it and
        // takes features away from whatever set stands by then, be it the preset's or the one
        // listed here.
        d.reported = 0;
        for (const std::string& name : r.Names(*rep, "\"reports\""))
            d.reported |= FeatureBit(Feature(r, name));
    }
    if (auto un = e.find("unreported"); un != e.end()) {
        for (const std::string& name : r.Names(*un, "\"unreported\"")) d.Unreport(Feature(r, name));
    }
    if (auto h = e.find("haptics"); h != e.end()) {
        if (!h->is_object()) r.Fail("\"haptics\" must be an object");
        // Only the haptics keys given are overwritten. "channels" is range-checked as 32 bits, so
        // 4294967301 is refused and doesn't wrap round to 5.
        for (const auto& [key, value] : h->items()) {
            if (key == "impulse") {
                d.haptics.supportsImpulse = r.Bool(value, "\"haptics\" \"impulse\"");
            } else if (key == "channels") {
                d.haptics.numChannels = r.Read<std::uint32_t>(value, "haptics.channels");
            } else {
                r.Fail("unknown key \"" + key + "\" in \"haptics\"");
            }
        }
    }
    return d;
}

// One feature write, checked against the feature's type.
std::function<void(XRRuntime&, std::uint64_t)> FeatureWrite(EntryReader& r, InputFeature feature,
                                                            const json& value) {
    std::string what = "\"";  // appended: GCC 12 at -O3 warns falsely about "x" + std::string
    what.append(FeatureName(feature));
    what.push_back('"');
    // The write, typed by the value read for it.
    auto write = [feature](auto v) -> std::function<void(XRRuntime&, std::uint64_t)> {
        return [feature, v](XRRuntime& rt, std::uint64_t id) {
            // The type of v picks the typed usage, so a value read as float is written as a float
            // feature and one read as bool as a bool feature.
            rt.SetFeatureValue(id, InputFeatureUsage<decltype(v)>{feature}, v);
        };
    };
    switch (TypeOf(feature)) {
        case FeatureType::Bool:
            // A bool feature also takes a number: 0 is false and anything else, such as 0.5, is
            // true. The reverse doesn't hold: true for a float feature is refused.
            return write(value.is_number() ? r.Number(value, what) != 0.0f : r.Bool(value, what));
        case FeatureType::Float:
            return write(r.Number(value, what));
        case FeatureType::Vector2:
            return write(r.Vec2(value, what));
        case FeatureType::Vector3:
            return write(r.Vec3(value, what));
        case FeatureType::Quaternion:
            return write(r.Rotation(value, what));
    }
    r.Fail("unreadable feature");
    std::abort();
}

// Looks up the runtime id when the entry runs, because ids exist only once the connect entry has
// been applied. Loading checks handles in file order, not in time order, so an entry due before
// its connect finds nothing here and passes 0 on.
std::uint64_t Handle(detail::ScriptContext& ctx, const std::string& name) {
    auto it = ctx.devices.find(name);
    return it == ctx.devices.end() ? 0 : it->second;
}

// --- entry kinds ------------------------------------------------------------------------------

using Apply = std::function<void(detail::ScriptContext&)>;

// What an entry kind's reader works on: the entry, the value of its kind's key, and the device
// handles that earlier entries of the file connected.
struct EntryBody {
    // The references hold only during the ReadEntry call that made this body. ReadEntry fills the
    // members by position, so their order matters.
    EntryReader& r;
    const json& entry;
    const json& value;
    std::set<std::string>& connected;

    std::string Handle() { return r.String(value, "\"" + r.kind() + "\""); }
    // A handle an earlier entry connected.
    std::string ConnectedHandle() {
        std::string handle = Handle();
        // Only handles from entries higher up in the file count, so a "device" entry listed above
        // its "connect" is refused even when its frame is later.
        if (!connected.count(handle)) r.Fail("no device \"" + handle + "\" was connected");
        return handle;
    }
};

Apply ReadConnect(EntryBody& e) {
    const std::string handle = e.Handle();
    XRDeviceDescription d = Description(e.r);
    // Added only after the description has been read in full. Connecting a handle a second time is
    // accepted: when applied, the new id replaces the old one in ctx.devices, and later entries
    // reach the newer device.
    e.connected.insert(handle);
    return [handle, d](detail::ScriptContext& ctx) {
        ctx.devices[handle] = XRRuntime::Of(ctx.world).ConnectDevice(d);
    };
}

Apply ReadReconfigure(EntryBody& e) {
    const std::string handle = e.ConnectedHandle();
    // The description is built afresh, not patched onto the device's present one, so keys left out
    // here fall back to the preset or the defaults and not to what "connect" gave.
    XRDeviceDescription d = Description(e.r);
    return [handle, d](detail::ScriptContext& ctx) {
        XRRuntime::Of(ctx.world).ReconfigureDevice(Handle(ctx, handle), d);
    };
}

Apply ReadDisconnect(EntryBody& e) {
    const std::string handle = e.ConnectedHandle();
    return [handle](detail::ScriptContext& ctx) {
        XRRuntime::Of(ctx.world).DisconnectDevice(Handle(ctx, handle));
    };
}

// Gathers the writes from "set" and "pose" into one list. Those from "pose" come last, so if both
// give the device position, the one in "pose" is written second.
Apply ReadDevice(EntryBody& e) {
    EntryReader& r = e.r;
    const std::string handle = e.ConnectedHandle();
    std::vector<std::function<void(XRRuntime&, std::uint64_t)>> writes;
    if (auto set = e.entry.find("set"); set != e.entry.end()) {
        if (!set->is_object()) r.Fail("\"set\" must be an object of feature values");
        for (const auto& [name, value] : set->items())
            writes.push_back(FeatureWrite(r, Feature(r, name), value));
    }
    if (auto pose = e.entry.find("pose"); pose != e.entry.end()) {
        if (!pose->is_object()) r.Fail("\"pose\" must be an object");
        const std::pair<const char*, InputFeature> parts[] = {
            {"position", InputFeature::DevicePosition},
            {"rotation", InputFeature::DeviceRotation},
            {"velocity", InputFeature::DeviceVelocity},
            {"angularVelocity", InputFeature::DeviceAngularVelocity}};
        for (const auto& [key, value] : pose->items()) {
            auto part = std::find_if(std::begin(parts), std::end(parts),
                                     [&key](const auto& p) { return key == p.first; });
            if (part == std::end(parts))
                r.Fail("unknown key \"" + key +
                       "\" in \"pose\" (position, rotation, velocity, angularVelocity)");
            // The write is named after the feature, not the pose key, so a bad "position" is
            // reported as devicePosition.
            writes.push_back(FeatureWrite(r, part->second, value));
        }
    }
    // An empty object adds no writes, so "set": {} alone is refused like an entry with neither
    // key.
    if (writes.empty()) r.Fail("needs \"set\" or \"pose\"");
    return [handle, writes](detail::ScriptContext& ctx) {
        XRRuntime& rt = XRRuntime::Of(ctx.world);
        const std::uint64_t id = Handle(ctx, handle);
        for (const auto& w : writes) w(rt, id);
    };
}

Apply ReadKeys(EntryBody& e, bool down) {
    std::vector<KeyCode> keys;
    for (const std::string& name : e.r.Names(e.value, "\"" + e.r.kind() + "\"")) {
        const auto key = KeyCodeFromName(name);
        // KeyCode::None is refused along with unknown names, since it stands for no key that could
        // be pressed.
        if (!key || *key == KeyCode::None) e.r.Fail("unknown key \"" + name + "\"");
        keys.push_back(*key);
    }
    return [keys, down](detail::ScriptContext& ctx) {
        Keyboard& k = InputSystem::Of(ctx.world).keyboard();
        for (KeyCode key : keys) down ? k.Press(key) : k.Release(key);
    };
}

Apply ReadKeyDown(EntryBody& e) {
    return ReadKeys(e, true);
}

Apply ReadKeyUp(EntryBody& e) {
    return ReadKeys(e, false);
}

Apply ReadMouse(EntryBody& e) {
    EntryReader& r = e.r;
    if (!e.value.is_object()) r.Fail("\"mouse\" must be an object");
    // Left empty unless the file gives them, so playing the entry touches only the parts that were
    // named.
    std::optional<Vector2> move, position, scroll;
    std::vector<std::pair<MouseButton, bool>> buttons;
    for (const auto& [key, value] : e.value.items()) {
        if (key == "move") {
            move = r.Vec2(value, "\"move\"");
        } else if (key == "position") {
            position = r.Vec2(value, "\"position\"");
        } else if (key == "scroll") {
            scroll = r.Vec2(value, "\"scroll\"");
        } else if (key == "buttonDown" || key == "buttonUp") {
            for (const std::string& name : r.Names(value, "\"" + key + "\"")) {
                const auto b = MouseButtonFromName(name);
                if (!b) r.Fail("unknown mouse button \"" + name + "\"");
                // The JSON library walks an object's keys in alphabetical order, so "buttonDown"
                // is read before "buttonUp": a button named in both is pressed and then released.
                buttons.emplace_back(*b, key == "buttonDown");
            }
        } else {
            r.Fail("unknown key \"" + key +
                   "\" in \"mouse\" (move, position, scroll, buttonDown, buttonUp)");
        }
    }
    return [move, position, scroll, buttons](detail::ScriptContext& ctx) {
        Mouse& m = InputSystem::Of(ctx.world).mouse();
        // The order is fixed here whatever the file's order, so a position given together with a
        // move is set before the move is made.
        if (position) m.SetPosition(*position);
        if (move) m.Move(*move);
        if (scroll) m.ScrollBy(*scroll);
        for (const auto& [b, down] : buttons) down ? m.Press(b) : m.Release(b);
    };
}

Apply ReadFocus(EntryBody& e) {
    const bool focused = e.r.Bool(e.value, "\"focus\"");
    return [focused](detail::ScriptContext& ctx) { ctx.world.SetFocused(focused); };
}

// A line in the run's log, so a script says what it is doing at the steps that matter.
Apply ReadLog(EntryBody& e) {
    const std::string line = "[SCRIPT] " + e.r.String(e.value, "\"log\"");
    return [line](detail::ScriptContext&) { Debug::Log(line); };
}

Apply ReadRuntime(EntryBody& e) {
    EntryReader& r = e.r;
    if (!e.value.is_object()) r.Fail("\"runtime\" must be an object");
    // One setter for each key given; settings not named stay as they are. They run in alphabetical
    // key order, so "loadedDeviceName" is set before "loader".
    std::vector<std::function<void(XRRuntime&)>> sets;
    for (const auto& [key, value] : e.value.items()) {
        if (key == "loadedDeviceName") {
            const std::string name = r.String(value, "\"loadedDeviceName\"");
            sets.push_back([name](XRRuntime& rt) { rt.SetLoadedDeviceName(name); });
        } else if (key == "refreshRate") {
            const float hz = r.Number(value, "\"refreshRate\"");
            if (hz < 0.0f) r.Fail("\"refreshRate\" must be 0 or more");
            sets.push_back([hz](XRRuntime& rt) { rt.SetRefreshRate(hz); });
        } else if (key == "deviceActive") {
            const bool active = r.Bool(value, "\"deviceActive\"");
            sets.push_back([active](XRRuntime& rt) { rt.SetDeviceActive(active); });
        } else if (key == "loader") {
            // Null is a value of its own here: it removes the loader, while leaving the key out
            // doesn't touch it.
            if (value.is_null()) {
                sets.push_back([](XRRuntime& rt) { rt.RemoveLoader(); });
            } else {
                const std::string name = r.String(value, "\"loader\"");
                sets.push_back([name](XRRuntime& rt) { rt.SetLoader(name); });
            }
        } else {
            r.Fail("unknown key \"" + key +
                   "\" in \"runtime\" (loadedDeviceName, refreshRate, deviceActive, loader)");
        }
    }
    return [sets](detail::ScriptContext& ctx) {
        XRRuntime& rt = XRRuntime::Of(ctx.world);
        for (const auto& s : sets) s(rt);
    };
}

Apply ReadSubsystem(EntryBody& e) {
    EntryReader& r = e.r;
    if (!e.value.is_object()) r.Fail("\"subsystem\" must be an object");
    XRInputSubsystemDescription d;
    // Three cases: key left out means 0, running from the script's start; null empties it, for
    // never; a number is that many frames after the start.
    std::optional<std::int64_t> from = 0;
    for (const auto& [key, value] : e.value.items()) {
        if (key == "id") {
            d.id = r.String(value, "\"id\"");
        } else if (key == "modes") {
            // Starts from no modes, so the list replaces the description's default instead of
            // adding to it.
            d.supportedModes = TrackingOriginModeFlags::Unknown;
            for (const std::string& name : r.Names(value, "\"modes\"")) {
                const auto mode = TrackingOriginFromName(name);
                if (!mode) r.Fail("unknown tracking-origin mode \"" + name + "\"");
                d.supportedModes = d.supportedModes | *mode;
            }
        } else if (key == "runningFrom") {
            if (value.is_null()) {
                from.reset();
            } else if (value.is_number()) {
                from = static_cast<std::int64_t>(
                    detail::ReadWhole(value, r, 0, std::numeric_limits<std::int64_t>::max()));
            } else {
                r.Fail("\"runningFrom\" must be a frame from 0 on, or null for never");
            }
        } else if (key == "accepts") {
            d.acceptsRequests = r.Bool(value, "\"accepts\"");
        } else {
            r.Fail("unknown key \"" + key +
                   "\" in \"subsystem\" (id, modes, runningFrom, accepts)");
        }
    }
    return [d, from](detail::ScriptContext& ctx) mutable {
        if (from)
            d.runningFromFrame = ctx.startFrame + *from;
        else
            d.runningFromFrame.reset();
        XRRuntime::Of(ctx.world).AddInputSubsystem(d);
    };
}

Apply ReadPresence(EntryBody& e) {
    EntryReader& r = e.r;
    if (!e.value.is_object()) r.Fail("\"input\" must be an object");
    // Empty means the key was not given, which differs from false: only a given device has its
    // presence changed.
    std::optional<bool> keyboard, mouse;
    for (const auto& [key, value] : e.value.items()) {
        if (key == "keyboard") {
            keyboard = r.Bool(value, "\"keyboard\"");
        } else if (key == "mouse") {
            mouse = r.Bool(value, "\"mouse\"");
        } else {
            r.Fail("unknown key \"" + key + "\" in \"input\" (keyboard, mouse)");
        }
    }
    return [keyboard, mouse](detail::ScriptContext& ctx) {
        InputSystem& input = InputSystem::Of(ctx.world);
        if (keyboard) input.SetKeyboardPresent(*keyboard);
        if (mouse) input.SetMousePresent(*mouse);
    };
}

// The entry kinds, by the key that names them: the other keys such an entry may have (besides
// "frame" and "at") and its reader. A new kind is a reader function and a row here.
struct EntryKind {
    std::string_view key;
    std::vector<std::string_view> keys;
    // Called while loading. It checks the value, fails through the EntryReader when it is bad, and
    // returns the action without touching the world.
    Apply (*read)(EntryBody&);
};

const std::vector<EntryKind>& EntryKinds() {
    static const std::vector<std::string_view> device = {
        "preset", "characteristics", "name",       "manufacturer",
        "serial", "reports",         "unreported", "haptics"};
    // Row order decides which kind is named first when an entry has two. The views point at string
    // literals, so they stay valid as long as the table does.
    static const std::vector<EntryKind> kinds = {
        {"connect", device, ReadConnect},
        {"disconnect", {}, ReadDisconnect},
        {"reconfigure", device, ReadReconfigure},
        {"device", {"set", "pose"}, ReadDevice},
        {"keyDown", {}, ReadKeyDown},
        {"keyUp", {}, ReadKeyUp},
        {"mouse", {}, ReadMouse},
        {"focus", {}, ReadFocus},
        {"log", {}, ReadLog},
        {"runtime", {}, ReadRuntime},
        {"subsystem", {}, ReadSubsystem},
        {"input", {}, ReadPresence},
    };
    return kinds;
}

const std::vector<std::string_view>& EntryKindKeys() {
    // Taken from the table once, on first use, so a new row is recognised by FindKind without a
    // second list to keep up.
    static const std::vector<std::string_view> keys = [] {
        std::vector<std::string_view> out;
        for (const EntryKind& kind : EntryKinds()) out.push_back(kind.key);
        return out;
    }();
    return keys;
}

// Checks one entry in a set order: kind first, so that later errors can name it, then timing, then
// stray keys, and the kind's own value last.
detail::ScriptEntry ReadEntry(const std::string& file, std::size_t index, const json& entry,
                              std::set<std::string>& connected) {
    EntryReader r(file, index, entry);
    r.FindKind(EntryKindKeys());
    detail::ScriptEntry out;
    r.Timing(out);
    const auto& kinds = EntryKinds();
    // The search can't come up empty, because FindKind chose kind() from the keys of this same
    // table.
    const EntryKind& kind = *std::find_if(kinds.begin(), kinds.end(),
                                          [&r](const EntryKind& k) { return k.key == r.kind(); });
    r.AllowOnly(kind.keys);
    EntryBody body{r, entry, entry[r.kind()], connected};
    out.apply = kind.read(body);
    return out;
}

std::vector<detail::ScriptEntry> ReadScript(const json& data, const std::string& file) {
    const json* events = &data;
    if (data.is_object()) {
        for (const auto& [key, value] : data.items()) {
            // Checked before "events" is looked up, so {"evnts": []} is reported as an unknown key
            // and not as a missing one.
            if (key != "events" && key != "name" && key != "description")
                throw DataError(file + ": unknown key \"" + key + "\" (events, name, description)");
        }
        auto it = data.find("events");
        if (it == data.end()) throw DataError(file + ": missing \"events\"");
        events = &*it;
    }
    if (!events->is_array()) throw DataError(file + ": \"events\" must be a list of entries");
    std::vector<detail::ScriptEntry> entries;
    // Shared by the whole loop and filled in file order, which is what lets ConnectedHandle see
    // only earlier entries.
    std::set<std::string> connected;
    for (std::size_t i = 0; i < events->size(); ++i)
        entries.push_back(ReadEntry(file, i, (*events)[i], connected));
    return entries;
}

}  // namespace

void InputScriptPlayer::Play(std::vector<detail::ScriptEntry> entries) {
    auto script = std::make_unique<Running>();
    const TimeState& clock = world().Clock();
    script->startFrame = clock.frameCount;
    script->startTime = clock.unscaledTime;
    script->remaining = entries.size();
    // Sized before the next line moves `entries` away and leaves its size unspecified.
    script->applied.assign(entries.size(), false);
    script->entries = std::move(entries);
    // Make sure the systems the entries feed exist before the first of them runs.
    InputSystem::Of(world());
    Advance(*script, true);
    // Makes the changes from the entries just applied visible when Play returns, so a device
    // connected at frame 0 can be looked up without stepping a frame first.
    XRRuntime::Of(world()).ApplyPendingChanges();
    // A script with nothing left is not kept, so Finished() can be true straight after Play.
    if (script->remaining > 0) scripts_.push_back(std::move(script));
}

void InputScriptPlayer::Advance(Running& script, bool atStart) {
    const TimeState& clock = world().Clock();
    const std::int64_t frames = clock.frameCount - script.startFrame;
    const double seconds = clock.unscaledTime - script.startTime;
    detail::ScriptContext ctx{world(), script.devices, script.startFrame};
    // Entries needn't be sorted by time: the whole list is scanned on each call, and those due
    // together apply in file order.
    for (std::size_t i = 0; i < script.entries.size(); ++i) {
        if (script.applied[i]) continue;
        const detail::ScriptEntry& e = script.entries[i];
        // At the start only exact zeros count, so an entry just after 0 seconds isn't pulled in by
        // the epsilon. Later the epsilon makes up for summed frame times that fall just short, and
        // >= also catches an entry whose moment was passed between two calls.
        const bool due =
            atStart ? (e.byTime ? e.seconds <= 0.0 : e.frame == 0)
                    : (e.byTime ? seconds + TimeState::kEpsilon >= e.seconds : frames >= e.frame);
        if (!due) continue;
        // Marked and counted before it runs, so an entry whose action throws still counts as done,
        // isn't tried again and can't keep the script from finishing.
        script.applied[i] = true;
        --script.remaining;
        World::Guarded(nullptr, [&] { e.apply(ctx); });
    }
}

void InputScriptPlayer::OnFrameStart() {
    for (auto& script : scripts_) Advance(*script, false);
    // Finished scripts are dropped after the loop, not inside it, so the vector doesn't change
    // while it is being walked.
    std::erase_if(scripts_, [](const std::unique_ptr<Running>& s) { return s->remaining == 0; });
}

void PlayInputScript(World& world, const std::filesystem::path& file) {
    InputScriptPlayer::Of(world).Play(ReadScript(ReadJsonFile(file), file.string()));
}

// `name` is not opened as a file; it only labels error messages.
void PlayInputScriptText(World& world, std::string_view text, std::string_view name) {
    const std::string file(name);
    const json data = ParseJson(text, file);
    InputScriptPlayer::Of(world).Play(ReadScript(data, file));
}

}  // namespace engine
