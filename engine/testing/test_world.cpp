/*
 * Drives a world by hand for tests: it steps frames of one fixed length, collects log entries
 * through a debug sink and holds its own settings store. Calls that work on the current world make
 * this one current first, so several test worlds can take turns.
 */
#include "engine/testing/test_world.h"

#include "engine/storage/settings_store.h"

namespace engine {

TestWorld::TestWorld(float frameRate, std::uint64_t seed)
    : World(seed), frameTime_(1.0f / frameRate), settings_(std::make_shared<SettingsStore>()) {
    sink_ = Debug::AddSink([this](const LogEntry& e) { logs_.push_back(e); });
    SettingsStore::SetCurrent(settings_);
}

TestWorld::~TestWorld() {
    // The sink's lambda captures this object and appends to logs_, so it must be gone before the
    // members are destroyed.
    Debug::RemoveSink(sink_);  // the settings store goes with the world
}

void TestWorld::StepFrames(int frames) {
    for (int i = 0; i < frames; ++i) Step(frameTime_);
}

void TestWorld::StepSeconds(float seconds) {
    // The end is fixed up front and the loop's 1e-9 slack keeps rounding in the clock from adding
    // a frame. Zero or negative seconds step nothing.
    const double end = Clock().unscaledTime + seconds;
    while (Clock().unscaledTime < end - 1e-9) Step(frameTime_);
}

Scene TestWorld::Load(std::string_view json, LoadSceneMode mode) {
    MakeCurrent();
    return SceneManager::Of(*this).LoadFromText(json, "<test scene>", mode);
}

GameObject* TestWorld::FindObject(std::string_view path) const {
    const_cast<TestWorld*>(this)->MakeCurrent();
    return GameObject::Find(path);
}

GameObject* TestWorld::Spawn(std::string name) {
    MakeCurrent();
    return CreateGameObject(std::move(name));
}

std::string TestWorld::LogText() const {
    std::string text;
    for (const auto& e : logs_) {
        text += Debug::StripRichText(e.message);
        text += '\n';
    }
    return text;
}

bool TestWorld::Logged(std::string_view fragment) const {
    return CountLogs(fragment) > 0;
}

int TestWorld::CountLogs(std::string_view fragment) const {
    int n = 0;
    // Counts entries, not occurrences. Both forms are searched, so "Low battery" matches a message
    // with markup inside it, and a fragment that contains markup matches too.
    for (const auto& e : logs_) {
        if (e.message.find(fragment) != std::string::npos ||
            Debug::StripRichText(e.message).find(fragment) != std::string::npos)
            ++n;
    }
    return n;
}

}  // namespace engine
