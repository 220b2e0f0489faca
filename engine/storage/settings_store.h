#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

// The player's stored settings: typed values (int, float, string) under string keys, kept in one
// JSON file. Reads and writes work on memory; Save puts them on disk. Nothing here throws: a
// damaged file is set aside and a failed save is logged, so settings never take the game down.
class SettingsStore {
public:
    using Value = std::variant<int, float, std::string>;

    // In memory only: Save() has nowhere to write and reports success.
    SettingsStore();
    // Loads `file` when it exists. An empty file (nothing but white space) holds no settings and
    // reads as no file: there is nothing in it to recover, and it is replaced on the next save.
    // One that cannot be parsed is renamed to "<file>.corrupt" (".corrupt-1", "-2"... when
    // taken), with a warning, and the store starts empty. One that exists but cannot be read
    // (no permission) is kept: the store starts empty, with a warning, and never saves over it.
    explicit SettingsStore(std::filesystem::path file);

    // The stored value, or `defaultValue` when the key is missing or holds another type.
    int GetInt(std::string_view key, int defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = "") const;

    // Visible to reads at once; a value of another type under the key is replaced.
    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);

    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Writes a temporary file of a unique name beside the file ("<file>.tmp-XXXXXX", so two
    // processes saving the same file never share one), syncs it to disk and renames it over the
    // file, so a crash leaves the old or the new file, never a torn or empty one. The temporary
    // file is locked until its rename; temporary files of this name that no live save holds
    // (left by saves that were killed) are removed first. On failure logs a warning, keeps the
    // values in memory, removes the temporary file and returns false; the reason is then
    // SaveError(). A store whose file could not be read fails every save.
    bool Save();
    // Why the last Save() failed; empty after a successful one.
    const std::string& SaveError() const { return saveError_; }

    const std::filesystem::path& File() const { return file_; }

    // Why saving to `file` can never succeed (it is a directory or not a regular file, or its
    // folder cannot be made or written), found by making the folder and a scratch file in it;
    // empty when a save can succeed. Lets a caller refuse a path before any work is done.
    static std::string CheckWritable(const std::filesystem::path& file);
    // Why an existing `file` cannot be read (no permission, a loop of links...); empty when it
    // can be, or when there is no such file.
    static std::string CheckReadable(const std::filesystem::path& file);

    // The store the game's components use: the current world's. Never null: an in-memory store
    // until the runner (or a test) installs its own. A reference obtained here stays valid until
    // the next SetCurrent in that world, or the world's end.
    static SettingsStore& Current();
    // Installs `store` as the current world's Current(); nullptr installs a fresh in-memory store.
    static void SetCurrent(std::shared_ptr<SettingsStore> store);
    // $XDG_DATA_HOME/vexa/settings.json, else ~/.local/share/vexa/settings.json.
    static std::filesystem::path DefaultFile();

    // Every stored value, in key order.
    template <class F>
    void ForEachValue(F&& f) const {
        for (const auto& [key, value] : values_) f(std::string_view(key), value);
    }

private:
    void Load();
    template <class T>
    void Set(std::string_view key, T value);

    std::filesystem::path file_;
    std::map<std::string, Value, std::less<>> values_;
    std::string saveError_;
    bool unread_ = false;  // the file exists but could not be read
};

// The static names game code calls, all forwarding to SettingsStore::Current().
struct StoredSettings {
    static int GetInt(std::string_view key, int defaultValue = 0);
    static float GetFloat(std::string_view key, float defaultValue = 0.0f);
    static std::string GetString(std::string_view key, std::string_view defaultValue = "");
    static void SetInt(std::string_view key, int value);
    static void SetFloat(std::string_view key, float value);
    static void SetString(std::string_view key, std::string_view value);
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    static bool Save();
};

}  // namespace engine
