#include "engine/storage/settings_store.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "engine/core/debug.h"
#include "engine/core/format.h"
#include "engine/core/world.h"

namespace engine {

namespace {

namespace fs = std::filesystem;
using Value = std::variant<int, float, std::string>;
using Values = std::map<std::string, Value, std::less<>>;

// Written as "version"; a file of another version is not ours to read, so it is set aside.
constexpr int kFileVersion = 1;

constexpr std::string_view kIntTag = "int";
constexpr std::string_view kFloatTag = "float";
constexpr std::string_view kStringTag = "string";

fs::path WithSuffix(const fs::path& file, std::string_view suffix) {
    fs::path result = file;
    result += std::string(suffix);
    return result;
}

// A JSON string literal. Bytes that are not valid UTF-8 become U+FFFD rather than failing the
// whole save; every real character, quotes and control characters included, survives as is.
std::string JsonString(std::string_view text) {
    return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The number written for a float: the float's shortest text, read as a double, when that double
// narrows back to the same float (it reads well: 0.1f is "0.1"), else the float's exact value.
std::string JsonFloat(float value) {
    if (std::isnan(value)) return JsonString("NaN");
    if (std::isinf(value)) return JsonString(value > 0 ? "Infinity" : "-Infinity");
    char buffer[64];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
    double wide = 0.0;
    std::from_chars(buffer, written.ptr, wide);
    if (static_cast<float>(wide) != value) wide = static_cast<double>(value);
    return nlohmann::json(wide).dump();
}

// Stable and diffable: one setting per line, keys in sorted order.
std::string Serialize(const Values& values) {
    std::string text = "{\n  \"version\": " + std::to_string(kFileVersion) + ",\n  \"settings\": {";
    bool first = true;
    for (const auto& [key, value] : values) {
        text += first ? "\n    " : ",\n    ";
        first = false;
        text += JsonString(key);
        text += ": {";
        if (const int* i = std::get_if<int>(&value)) {
            text += JsonString(kIntTag) + ": " + std::to_string(*i);
        } else if (const float* f = std::get_if<float>(&value)) {
            text += JsonString(kFloatTag) + ": " + JsonFloat(*f);
        } else {
            text += JsonString(kStringTag) + ": " + JsonString(std::get<std::string>(value));
        }
        text += "}";
    }
    text += first ? "}\n}\n" : "\n  }\n}\n";
    return text;
}

// One setting as written by Serialize; false when the entry has any other shape.
bool ParseValue(const nlohmann::json& entry, Value& value) {
    if (!entry.is_object() || entry.size() != 1) return false;
    const std::string& tag = entry.begin().key();
    const nlohmann::json& content = entry.begin().value();
    if (tag == kIntTag) {
        if (content.is_number_unsigned()) {
            const auto number = content.get<std::uint64_t>();
            if (number > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return false;
            value = static_cast<int>(number);
            return true;
        }
        if (!content.is_number_integer()) return false;
        const auto number = content.get<std::int64_t>();
        if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max()) {
            return false;
        }
        value = static_cast<int>(number);
        return true;
    }
    if (tag == kFloatTag) {
        if (content.is_string()) {
            const auto& name = content.get_ref<const std::string&>();
            if (name == "NaN") {
                value = std::numeric_limits<float>::quiet_NaN();
            } else if (name == "Infinity" || name == "-Infinity") {
                const float infinity = std::numeric_limits<float>::infinity();
                value = name[0] == '-' ? -infinity : infinity;
            } else {
                return false;
            }
            return true;
        }
        if (!content.is_number()) return false;
        const double number = content.get<double>();
        // Shortest texts of the largest floats lie a little above the float maximum but still
        // round to it; from half a step past it a number would round to infinity.
        const double beyond = std::ldexp(2.0 - std::ldexp(1.0, -24), 127);
        if (!(std::fabs(number) < beyond)) return false;
        value = static_cast<float>(number);
        return true;
    }
    if (tag == kStringTag && content.is_string()) {
        value = content.get<std::string>();
        return true;
    }
    return false;
}

// Why `text` is not a settings file, or an empty string when it is one (filling `values`).
std::string ParseFile(const std::string& text, Values& values) {
    const nlohmann::json root = nlohmann::json::parse(text, nullptr, false);
    if (root.is_discarded()) return "it is not valid JSON";
    if (!root.is_object()) return "it is not a JSON object";
    const auto version = root.find("version");
    if (version == root.end() || !version->is_number_integer() ||
        version->get<std::int64_t>() != kFileVersion) {
        return "it has no \"version\": 1";
    }
    const auto settings = root.find("settings");
    if (settings == root.end() || !settings->is_object()) return "it has no \"settings\" object";
    for (const auto& [key, entry] : settings->items()) {
        Value value;
        if (!ParseValue(entry, value)) return "the setting " + JsonString(key) + " is malformed";
        values.insert_or_assign(key, std::move(value));
    }
    return {};
}

std::string ErrnoText(int error) {
    return std::strerror(error);
}

// The scratch name for a save of `file`: unique, beside it (a rename across file systems fails).
std::string TemporaryPattern(const fs::path& file) {
    return file.string() + ".tmp-XXXXXX";
}

// Creates a file of a fresh name from `pattern` (which it fills in); -1 with errno on failure.
int CreateUnique(std::string& pattern) {
    return ::mkostemp(pattern.data(), O_CLOEXEC);
}

// A save's temporary file is locked from its creation to its rename, so one that nobody holds
// is a killed save's; the next save of the same file removes those. Only regular files of the
// exact name pattern are touched, and never one a live save holds.
void RemoveStaleTemporaries(const fs::path& file) {
    const fs::path directory = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    const std::string prefix = file.filename().string() + ".tmp-";
    const std::size_t length = TemporaryPattern(file.filename()).size();
    std::error_code error;
    for (fs::directory_iterator it(directory, error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.size() != length || name.compare(0, prefix.size(), prefix) != 0) continue;
        const int fd = ::open(it->path().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0) continue;
        struct stat info {};
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            ::unlink(it->path().c_str());
        }
        ::close(fd);
    }
}

// A new temporary file for a save of `file`, locked (see RemoveStaleTemporaries); -1 with errno on
// failure. Another save may take a file for a stale one in the instant between its creation and
// its lock; it is then unlinked, and a fresh one is made.
int CreateLockedTemporary(const fs::path& file, std::string& temporary) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        temporary = TemporaryPattern(file);
        const int fd = CreateUnique(temporary);
        if (fd < 0) return -1;
        struct stat info {};
        if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &info) == 0 && info.st_nlink > 0) return fd;
        const int error = errno;
        ::close(fd);
        errno = error;
    }
    errno = EAGAIN;
    return -1;
}

// Writes all of `text` to a new temporary file beside `file`, with `mode`, and syncs it to disk;
// an empty string on success, with the file's name in `temporary` and, in `lock`, a descriptor
// that holds the file's lock until the caller closes it after the rename.
std::string WriteTemporary(const fs::path& file, const std::string& text, mode_t mode,
                           std::string& temporary, int& lock) {
    lock = -1;
    const int fd = CreateLockedTemporary(file, temporary);
    if (fd < 0) {
        const std::string failure =
            "cannot create a temporary file beside " + file.string() + ": " + ErrnoText(errno);
        temporary.clear();
        return failure;
    }
    std::string failure;
    if (::fchmod(fd, mode) != 0)
        failure = "cannot set the mode of " + temporary + ": " + ErrnoText(errno);
    std::size_t done = 0;
    while (done < text.size() && failure.empty()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno != EINTR) {
            failure = "cannot write " + temporary + ": " + ErrnoText(errno);
        }
    }
    if (failure.empty() && ::fsync(fd) != 0) {
        failure = "cannot sync " + temporary + ": " + ErrnoText(errno);
    }
    // The copy shares the lock, which outlives this descriptor's close.
    if (failure.empty() && (lock = ::dup(fd)) < 0) {
        failure = "cannot keep " + temporary + " open: " + ErrnoText(errno);
    }
    if (::close(fd) != 0 && failure.empty()) {
        failure = "cannot close " + temporary + ": " + ErrnoText(errno);
    }
    if (!failure.empty()) {
        ::unlink(temporary.c_str());
        temporary.clear();
        if (lock >= 0) ::close(lock);
        lock = -1;
    }
    return failure;
}

// The mode a save gives the file: the old file's, so a player who made it private keeps it so.
mode_t ModeFor(const fs::path& file) {
    struct stat info {};
    if (::stat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode)) return info.st_mode & 07777;
    return 0644;
}

// Makes the rename itself durable. A failure here leaves a complete file either way, so it is
// not worth failing the save over.
void SyncDirectory(const fs::path& directory) {
    const int fd =
        ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

fs::path HomeDirectory() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir) {
        return found->pw_dir;
    }
    return fs::current_path();
}

struct CurrentSlot {
    std::shared_ptr<SettingsStore> store = std::make_shared<SettingsStore>();
};

const int kCurrentSlotKey = 0;

// Each world has its own current store; the detached one serves code that runs with no world.
CurrentSlot& Slot() {
    if (World* world = World::Current()) return world->Local<CurrentSlot>(&kCurrentSlotKey);
    static CurrentSlot detached;
    return detached;
}

}  // namespace

SettingsStore::SettingsStore() = default;

SettingsStore::SettingsStore(std::filesystem::path file) : file_(std::move(file)) {
    try {
        Load();
    } catch (const std::exception& error) {
        values_.clear();
        Debug::LogWarning(Format("Settings: could not load \"{0}\" ({1}); starting empty",
                                 file_.string(), error.what()));
    }
}

void SettingsStore::Load() {
    std::error_code error;
    const fs::file_status status = fs::status(file_, error);
    // Not found is no file; any other failure (a folder on the way that can't be searched, a loop
    // of links) is a file that may hold settings this store can't see.
    if (status.type() == fs::file_type::none) {
        unread_ = true;
        Debug::LogWarning(
            Format("Settings: could not read \"{0}\": {1}; starting empty, and the "
                   "file is kept as it is",
                   file_.string(), error.message()));
        return;
    }
    if (!fs::exists(status)) return;
    if (!fs::is_regular_file(status)) {
        Debug::LogWarning(
            Format("Settings: \"{0}\" is not a regular file; starting empty", file_.string()));
        return;
    }
    std::ifstream in(file_, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in.is_open() || in.bad()) {
        unread_ = true;
        Debug::LogWarning(
            Format("Settings: could not read \"{0}\": {1}; starting empty, and the "
                   "file is kept as it is",
                   file_.string(), ErrnoText(errno)));
        return;
    }

    // Nothing to recover from a file with no settings in it, so nothing to set aside either.
    if (text.str().find_first_not_of(" \t\r\n") == std::string::npos) {
        Debug::LogWarning(
            Format("Settings: \"{0}\" is empty; starting with no settings", file_.string()));
        return;
    }
    const std::string problem = ParseFile(text.str(), values_);
    if (problem.empty()) return;
    values_.clear();

    // Set the damaged file aside rather than overwrite it on the next save: it may still hold
    // settings worth recovering by hand.
    fs::path aside = WithSuffix(file_, ".corrupt");
    for (int n = 1; fs::exists(fs::symlink_status(aside, error)); ++n) {
        aside = WithSuffix(file_, ".corrupt-" + std::to_string(n));
    }
    fs::rename(file_, aside, error);
    if (error) {
        Debug::LogWarning(Format(
            "Settings: \"{0}\" is unreadable because {1}, and moving it to \"{2}\" failed: {3}; "
            "starting empty",
            file_.string(), problem, aside.string(), error.message()));
        return;
    }
    Debug::LogWarning(
        Format("Settings: \"{0}\" is unreadable because {1}; moved it to \"{2}\" and started empty",
               file_.string(), problem, aside.string()));
}

int SettingsStore::GetInt(std::string_view key, int defaultValue) const {
    const auto found = values_.find(key);
    if (found == values_.end()) return defaultValue;
    const int* value = std::get_if<int>(&found->second);
    return value ? *value : defaultValue;
}

float SettingsStore::GetFloat(std::string_view key, float defaultValue) const {
    const auto found = values_.find(key);
    if (found == values_.end()) return defaultValue;
    const float* value = std::get_if<float>(&found->second);
    return value ? *value : defaultValue;
}

std::string SettingsStore::GetString(std::string_view key, std::string_view defaultValue) const {
    const auto found = values_.find(key);
    if (found != values_.end()) {
        if (const std::string* value = std::get_if<std::string>(&found->second)) return *value;
    }
    return std::string(defaultValue);
}

template <class T>
void SettingsStore::Set(std::string_view key, T value) {
    const auto found = values_.find(key);
    if (found != values_.end()) {
        found->second = std::move(value);
    } else {
        values_.emplace(std::string(key), std::move(value));
    }
}

void SettingsStore::SetInt(std::string_view key, int value) {
    Set(key, value);
}
void SettingsStore::SetFloat(std::string_view key, float value) {
    Set(key, value);
}
void SettingsStore::SetString(std::string_view key, std::string_view value) {
    Set(key, std::string(value));
}

bool SettingsStore::HasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

void SettingsStore::DeleteKey(std::string_view key) {
    const auto found = values_.find(key);
    if (found != values_.end()) values_.erase(found);
}

void SettingsStore::DeleteAll() {
    values_.clear();
}

bool SettingsStore::Save() {
    saveError_.clear();
    if (file_.empty()) return true;
    std::string failure;
    try {
        // Replacing a file this store never read would lose every setting in it.
        if (unread_) throw std::runtime_error(file_.string() + " could not be read, so it is kept");
        const std::string text = Serialize(values_);
        const fs::path directory = file_.parent_path();
        std::error_code error;
        if (!directory.empty()) fs::create_directories(directory, error);
        if (error) {
            failure = "cannot create " + directory.string() + ": " + error.message();
        } else {
            RemoveStaleTemporaries(file_);
            std::string temporary;
            int lock = -1;
            failure = WriteTemporary(file_, text, ModeFor(file_), temporary, lock);
            if (failure.empty()) {
                if (::rename(temporary.c_str(), file_.c_str()) != 0) {
                    failure = "cannot rename " + temporary + ": " + ErrnoText(errno);
                    ::unlink(temporary.c_str());
                } else {
                    SyncDirectory(directory);
                }
                ::close(lock);
            }
        }
    } catch (const std::exception& error) {
        failure = error.what();
    }
    if (failure.empty()) return true;
    saveError_ = failure;
    Debug::LogWarning(Format("Settings: could not save \"{0}\" ({1}); the values stay in memory",
                             file_.string(), failure));
    return false;
}

std::string SettingsStore::CheckWritable(const std::filesystem::path& file) {
    std::error_code error;
    const fs::file_status status = fs::status(file, error);
    if (fs::is_directory(status)) return file.string() + " is a directory";
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        return file.string() + " is not a regular file";
    }
    const fs::path directory = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    fs::create_directories(directory, error);
    if (error) return "cannot create the folder " + directory.string() + ": " + error.message();
    // Only a real file shows the folder takes one: permission bits say nothing for root or on a
    // read-only mount.
    std::string probe = TemporaryPattern(file);
    const int fd = CreateUnique(probe);
    if (fd < 0) return "cannot create a file in " + directory.string() + ": " + ErrnoText(errno);
    ::close(fd);
    ::unlink(probe.c_str());
    return {};
}

std::string SettingsStore::CheckReadable(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return {};
        return "cannot read " + file.string() + ": " + ErrnoText(errno);
    }
    // Opening is not reading: a file system may still refuse the bytes.
    char byte = 0;
    struct stat info {};
    std::string failure;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::read(fd, &byte, 1) < 0)
        failure = "cannot read " + file.string() + ": " + ErrnoText(errno);
    ::close(fd);
    return failure;
}

SettingsStore& SettingsStore::Current() {
    CurrentSlot& slot = Slot();
    return *slot.store;
}

void SettingsStore::SetCurrent(std::shared_ptr<SettingsStore> store) {
    if (!store) store = std::make_shared<SettingsStore>();
    CurrentSlot& slot = Slot();
    slot.store.swap(store);
}

std::filesystem::path SettingsStore::DefaultFile() {
    // A relative XDG_DATA_HOME is to be ignored, as the freedesktop base-directory rules say.
    if (const char* data = std::getenv("XDG_DATA_HOME");
        data && *data && fs::path(data).is_absolute()) {
        return fs::path(data) / "vexa" / "settings.json";
    }
    return HomeDirectory() / ".local" / "share" / "vexa" / "settings.json";
}

int StoredSettings::GetInt(std::string_view key, int defaultValue) {
    return SettingsStore::Current().GetInt(key, defaultValue);
}
float StoredSettings::GetFloat(std::string_view key, float defaultValue) {
    return SettingsStore::Current().GetFloat(key, defaultValue);
}
std::string StoredSettings::GetString(std::string_view key, std::string_view defaultValue) {
    return SettingsStore::Current().GetString(key, defaultValue);
}
void StoredSettings::SetInt(std::string_view key, int value) {
    SettingsStore::Current().SetInt(key, value);
}
void StoredSettings::SetFloat(std::string_view key, float value) {
    SettingsStore::Current().SetFloat(key, value);
}
void StoredSettings::SetString(std::string_view key, std::string_view value) {
    SettingsStore::Current().SetString(key, value);
}
bool StoredSettings::HasKey(std::string_view key) {
    return SettingsStore::Current().HasKey(key);
}
void StoredSettings::DeleteKey(std::string_view key) {
    SettingsStore::Current().DeleteKey(key);
}
void StoredSettings::DeleteAll() {
    SettingsStore::Current().DeleteAll();
}
bool StoredSettings::Save() {
    return SettingsStore::Current().Save();
}

}  // namespace engine
