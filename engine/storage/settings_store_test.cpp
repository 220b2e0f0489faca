/*
 * Exercises SettingsStore against real files: typed reads and writes, the exact text on disk,
 * reloads, failed and interrupted saves, and damaged or unreadable files. The fixture gives a test
 * its own scratch directory and gathers logged warnings, so a test can count directory entries and
 * messages as well as read values. Persistence is checked by building a second store on the same
 * path, since only the file links the two. Some tests fork, lock files or drop privileges to reach
 * states that a single process with full rights would not meet.
 */
#include "engine/storage/settings_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/debug.h"
#include "engine/testing/file_size_limit.h"
#include "engine/testing/without_privileges.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Counts direct children only, folders included, without descending into them. The directory must
// exist, because the iterator throws otherwise.
int Entries(const fs::path& directory) {
    return static_cast<int>(
        std::distance(fs::directory_iterator(directory), fs::directory_iterator()));
}

// Binary mode keeps the bytes as they are on disk for exact comparison. A missing file also reads
// as "", so where the difference matters a test checks existence separately.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Truncates whatever the file held. The parent folder must exist already: a failed open goes
// unreported and writes nothing.
void WriteFile(const fs::path& path, std::string_view text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Test name, process id and a random number together keep parallel or repeated runs apart.
        // The entry counts in the tests rely on nothing else writing to this directory.
        dir_ = fs::temp_directory_path() /
               ("vexa-settings-" + std::string(info->name()) + "-" + std::to_string(::getpid()) +
                "-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir_);
        // The sink captures this, so it must be removed before the fixture is destroyed. Other log
        // types are dropped, which lets a test require an exact number of warnings.
        sink_ = Debug::AddSink([this](const LogEntry& entry) {
            if (entry.type == LogType::Warning) warnings_.push_back(entry.message);
        });
    }
    void TearDown() override {
        Debug::RemoveSink(sink_);
        // The error_code overload keeps a failed clean-up from throwing out of TearDown.
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    // Only names the path. Nothing exists there until a test writes it or a store saves.
    fs::path File() const { return dir_ / "settings.json"; }

    fs::path dir_;
    // Messages in the order logged, since SetUp or the last clear() in the test.
    std::vector<std::string> warnings_;
    SubscriptionId sink_ = 0;
};

TEST_F(SettingsStoreTest, ReadsFallBackToTheDefaultForMissingKeysAndOtherTypes) {
    SettingsStore store;
    EXPECT_EQ(store.GetInt("Missing", 7), 7);
    EXPECT_EQ(store.GetFloat("Missing", 1.5f), 1.5f);
    EXPECT_EQ(store.GetString("Missing", "none"), "none");
    EXPECT_FALSE(store.HasKey("Missing"));

    store.SetInt("Lives", 3);
    EXPECT_EQ(store.GetInt("Lives"), 3);
    EXPECT_EQ(store.GetFloat("Lives", -1.0f), -1.0f);  // no conversion between types
    EXPECT_EQ(store.GetString("Lives", "x"), "x");
    EXPECT_TRUE(store.HasKey("Lives"));

    store.SetFloat("Lives", 2.5f);  // another type replaces the value
    EXPECT_EQ(store.GetInt("Lives", -1), -1);
    EXPECT_EQ(store.GetFloat("Lives"), 2.5f);
    store.SetString("Lives", "many");
    EXPECT_EQ(store.GetFloat("Lives", -1.0f), -1.0f);
    EXPECT_EQ(store.GetString("Lives"), "many");
    store.SetInt("Lives", 9);
    EXPECT_EQ(store.GetString("Lives", "gone"), "gone");
    EXPECT_EQ(store.GetInt("Lives"), 9);

    EXPECT_TRUE(store.File().empty());
    EXPECT_TRUE(store.Save());  // nowhere to write is not a failure
}

TEST_F(SettingsStoreTest, WritesAreVisibleAtOnceButReachDiskOnlyOnSave) {
    SettingsStore store(File());
    store.SetString("LastLevel", "Arena");
    EXPECT_EQ(store.GetString("LastLevel"), "Arena");
    EXPECT_FALSE(fs::exists(File()));
    // This temporary store loads from disk, so getting the default back proves that the setter
    // wrote nothing there.
    EXPECT_EQ(SettingsStore(File()).GetString("LastLevel", "unsaved"), "unsaved");

    ASSERT_TRUE(store.Save());
    EXPECT_EQ(SettingsStore(File()).GetString("LastLevel"), "Arena");
    EXPECT_TRUE(warnings_.empty());
}

TEST_F(SettingsStoreTest, SaveWritesAStableReadableFile) {
    SettingsStore store(File());
    store.SetString("LastLevel", "Arena");
    store.SetInt("HighScore", 10);
    store.SetFloat("LifeLeft", 12.5f);
    store.SetFloat("Volume", 0.1f);
    ASSERT_TRUE(store.Save());
    // Pins the format byte for byte. Keys come out in map order, not in the order set: HighScore
    // was set second but is written first. Floats use a short form that still reads back exactly,
    // so 0.1f appears as 0.1 and not as 0.100000001.
    EXPECT_EQ(ReadFile(File()),
              "{\n"
              "  \"version\": 1,\n"
              "  \"settings\": {\n"
              "    \"HighScore\": {\"int\": 10},\n"
              "    \"LastLevel\": {\"string\": \"Arena\"},\n"
              "    \"LifeLeft\": {\"float\": 12.5},\n"
              "    \"Volume\": {\"float\": 0.1}\n"
              "  }\n"
              "}\n");

    store.DeleteAll();
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(ReadFile(File()), "{\n  \"version\": 1,\n  \"settings\": {}\n}\n");
}

TEST_F(SettingsStoreTest, SaveAndReloadKeepValuesExactlyUnderAnyKey) {
    // Values that a careless text conversion would change: negative zero, the largest, smallest
    // normal and smallest subnormal floats, the neighbour just above 1, and 16777215 (2^24 - 1).
    // The infinities and NaN have no JSON number form, so they need a representation of their own.
    const std::vector<float> floats = {0.1f,
                                       1.65f,
                                       123456.7f,
                                       -0.0f,
                                       std::numeric_limits<float>::max(),
                                       std::numeric_limits<float>::min(),
                                       std::numeric_limits<float>::denorm_min(),
                                       std::nextafter(1.0f, 2.0f),
                                       16777215.0f,
                                       std::numeric_limits<float>::infinity(),
                                       -std::numeric_limits<float>::infinity(),
                                       std::numeric_limits<float>::quiet_NaN()};
    // Keys that break a writer with incomplete escaping: quotes, backslashes, control characters,
    // text that looks like JSON, and multi-byte UTF-8. The embedded nul needs the explicit length
    // 10 (3 + 1 + 6), or the string would end after "nul".
    const std::vector<std::string> keys = {"",
                                           "with \"quotes\"",
                                           "back\\slash",
                                           "new\nline\ttab",
                                           std::string("nul\0inside", 10),
                                           "\x01\x1f control",
                                           "{\"json\": [1, 2]}",
                                           "\xC3\xBCnicode \xF0\x9F\x8E\xAE"};
    {
        SettingsStore store(File());
        for (std::size_t i = 0; i < floats.size(); ++i) {
            store.SetFloat("f" + std::to_string(i), floats[i]);
        }
        // The key is repeated inside the value, so string values go through the same escaping as
        // keys.
        for (const std::string& key : keys) store.SetString(key, "value of " + key);
        store.SetInt("min", std::numeric_limits<int>::min());
        store.SetInt("max", std::numeric_limits<int>::max());
        ASSERT_TRUE(store.Save());
    }
    const SettingsStore reloaded(File());
    for (std::size_t i = 0; i < floats.size(); ++i) {
        SCOPED_TRACE(floats[i]);
        ASSERT_TRUE(reloaded.HasKey("f" + std::to_string(i)));
        // 42 is not among the floats, so falling back to the default cannot pass for a correct
        // reload.
        const float back = reloaded.GetFloat("f" + std::to_string(i), 42.0f);
        if (std::isnan(floats[i])) {
            EXPECT_TRUE(std::isnan(back));
        } else {
            // Compares bits because -0.0f == 0.0f is true and would hide a lost sign. NaN has its
            // own branch, as its exact bits are not required to survive.
            EXPECT_EQ(std::bit_cast<std::uint32_t>(back), std::bit_cast<std::uint32_t>(floats[i]));
        }
    }
    for (const std::string& key : keys) {
        EXPECT_EQ(reloaded.GetString(key), "value of " + key) << key;
    }
    EXPECT_EQ(reloaded.GetInt("min"), std::numeric_limits<int>::min());
    EXPECT_EQ(reloaded.GetInt("max"), std::numeric_limits<int>::max());
    EXPECT_TRUE(warnings_.empty());
}

TEST_F(SettingsStoreTest, ReadsAHandWrittenFile) {
    WriteFile(File(), R"({"settings": {"Speed": {"float": 12}, "Lives": {"int": -3},
                         "Name": {"string": "P\u00e9"}}, "version": 1, "comment": "mine"})");
    const SettingsStore store(File());
    EXPECT_EQ(store.GetFloat("Speed"), 12.0f);
    EXPECT_EQ(store.GetInt("Lives"), -3);
    EXPECT_EQ(store.GetString("Name"), "P\xC3\xA9");
    EXPECT_TRUE(warnings_.empty());
}

TEST_F(SettingsStoreTest, DeletedKeysStayDeletedAfterSave) {
    SettingsStore store(File());
    store.SetInt("Keep", 1);
    store.SetInt("Drop", 2);
    store.DeleteKey("Drop");
    // Deleting a key that was never set does nothing, and the save that follows still succeeds.
    store.DeleteKey("NeverThere");
    EXPECT_FALSE(store.HasKey("Drop"));
    ASSERT_TRUE(store.Save());
    SettingsStore reloaded(File());
    EXPECT_EQ(reloaded.GetInt("Keep"), 1);
    EXPECT_FALSE(reloaded.HasKey("Drop"));

    reloaded.DeleteAll();
    EXPECT_FALSE(reloaded.HasKey("Keep"));
    ASSERT_TRUE(reloaded.Save());
    EXPECT_FALSE(SettingsStore(File()).HasKey("Keep"));
}

TEST_F(SettingsStoreTest, SaveCreatesDirectoriesAndLeavesNoTemporaryFile) {
    // Neither "a" nor "b" exists yet, so Save has to create both levels.
    const fs::path file = dir_ / "a" / "b" / "settings.json";
    SettingsStore store(file);
    store.SetInt("Round", 1);
    ASSERT_TRUE(store.Save());
    store.SetInt("Round", 2);
    ASSERT_TRUE(store.Save());  // replaces an existing file
    EXPECT_EQ(SettingsStore(file).GetInt("Round"), 2);
    EXPECT_FALSE(fs::exists(dir_ / "a" / "b" / "settings.json.tmp"));
    // Counting entries catches a left-over under whatever name, not just the one checked above.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "a" / "b"), fs::directory_iterator()), 1);
}

// A file-size limit makes the temporary file's write fail before the target is touched, even
// for root, which ignores permission bits.
TEST_F(SettingsStoreTest, FailedSaveKeepsTheOldFileAndTheValuesInMemory) {
    SettingsStore store(File());
    store.SetInt("HighScore", 10);
    ASSERT_TRUE(store.Save());
    const std::string before = ReadFile(File());

    store.SetInt("HighScore", 20);
    {
        // The inner block ends the limit's life before the later Save, which has to succeed.
        const FileSizeLimit limit(8);
        EXPECT_FALSE(store.Save());
    }
    EXPECT_EQ(ReadFile(File()), before);
    EXPECT_EQ(store.GetInt("HighScore"), 20);
    ASSERT_EQ(warnings_.size(), 1u);
    EXPECT_NE(warnings_[0].find(File().string()), std::string::npos) << warnings_[0];
    EXPECT_NE(store.SaveError().find("cannot write"), std::string::npos) << store.SaveError();
    EXPECT_EQ(Entries(dir_), 1) << "the failed temporary file is gone";

    // The same store tries again without setting anything, so the 20 found on disk must come from
    // the values kept in memory.
    ASSERT_TRUE(store.Save());
    EXPECT_TRUE(store.SaveError().empty());
    EXPECT_EQ(SettingsStore(File()).GetInt("HighScore"), 20);
}

// A run that was killed mid-save leaves its temporary file behind; another run saving the same
// file at the same moment has one of its own. Neither may get in the way.
TEST_F(SettingsStoreTest, SavesNeverShareATemporaryFile) {
    WriteFile(dir_ / "settings.json.tmp", "");
    // A directory whose name has the shape of a temporary file. Saves must neither trip over it
    // nor delete it, and it is one of the three entries counted at the end.
    fs::create_directory(dir_ / "settings.json.tmp-AAAAAA");
    SettingsStore store(File());
    store.SetInt("Round", 1);
    ASSERT_TRUE(store.Save()) << store.SaveError();

    constexpr int kSaves = 200;
    // From here both processes run the same loop on the same file, the child as writer 1 and the
    // parent as writer 2.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    const int key = child == 0 ? 1 : 2;
    int failures = 0;
    for (int i = 0; i < kSaves; ++i) {
        // A new store in each round also loads what the other process last put in place. A torn
        // file would be renamed aside as corrupt and show up in the final entry count.
        SettingsStore writer(File());
        writer.SetInt("Writer", key);
        writer.SetInt("Round", i);
        if (!writer.Save()) ++failures;
    }
    // _exit skips the rest of the test and TearDown, which would otherwise delete the directory
    // under the parent. The count travels as the exit status, which holds 0 to 255, so the maximum
    // of 200 fits.
    if (child == 0) ::_exit(failures);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the other process's failed saves";
    EXPECT_EQ(failures, 0);
    const SettingsStore last(File());
    // Whichever process finishes last, its final save wrote Round 199. Writer may be 1 or 2, so it
    // is not checked.
    EXPECT_EQ(last.GetInt("Round"), kSaves - 1);
    EXPECT_EQ(Entries(dir_), 3) << "the file and the two left-overs only";
}

TEST_F(SettingsStoreTest, ASaveRemovesTheTemporaryFilesOfKilledSavesOnly) {
    WriteFile(File(), R"({"version": 1, "settings": {"HighScore": {"int": 900}}})");
    // Exactly six letters or digits after ".tmp-" and no lock held: both conditions must hold for
    // a file to be removed.
    const std::vector<std::string> stale = {"settings.json.tmp-a1B2c3", "settings.json.tmp-ZZZZZZ"};
    // Each name misses one condition: the first is locked below, the others have seven characters,
    // no suffix, another base name or a trailing extension.
    const std::vector<std::string> kept = {"settings.json.tmp-held01", "settings.json.tmp-1234567",
                                           "settings.json.tmp-", "other.json.tmp-a1B2c3",
                                           "settings.json.tmp-a1B2c3.bak"};
    // Text cut off in the middle, as an interrupted write would leave it.
    for (const auto& name : stale) WriteFile(dir_ / name, "{\"version\": 1, \"sett");
    for (const auto& name : kept) WriteFile(dir_ / name, "x");
    // A save in progress in another process holds its file.
    const int held = ::open((dir_ / kept[0]).c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    // A flock lock belongs to the open file description, so another open of this file conflicts
    // with it even within the same process. That lets the test stand in for a second process.
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    SettingsStore store(File());
    store.SetInt("Round", 2);
    ASSERT_TRUE(store.Save()) << store.SaveError();
    ::close(held);
    for (const auto& name : stale) EXPECT_FALSE(fs::exists(dir_ / name)) << name;
    for (const auto& name : kept) EXPECT_TRUE(fs::exists(dir_ / name)) << name;
    EXPECT_EQ(SettingsStore(File()).GetInt("HighScore"), 900);
    // Cleared so that the count at the end of the test can be exactly one.
    for (const auto& name : kept) fs::remove(dir_ / name);

    // Saves killed at random moments; whatever they leave, the next save clears.
    std::mt19937 random(7);
    // The children load and save in turn, so the HighScore of 900 passes through every completed
    // save. A single torn or empty file along the way would lose it.
    for (int kill = 0; kill < 40; ++kill) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Has no exit of its own: the child stays here until SIGKILL, which cannot be caught,
            // so no clean-up code runs in it.
            for (int i = 0;; ++i) {
                SettingsStore writer(File());
                writer.SetInt("Round", i);
                writer.Save();
            }
        }
        ::usleep(std::uniform_int_distribution<useconds_t>(200, 3000)(random));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    }
    // The last child has been reaped by now, so no lock of a killed save remains and this one save
    // can clear what is left.
    SettingsStore last(File());
    ASSERT_TRUE(last.Save()) << last.SaveError();
    EXPECT_EQ(Entries(dir_), 1) << "only the settings file";
    EXPECT_EQ(last.GetInt("HighScore"), 900);
}

TEST_F(SettingsStoreTest, AFileThatCannotBeReadIsKeptAndNeverSavedOver) {
    const std::string text = R"({"version": 1, "settings": {"HighScore": {"int": 900}}})";
    WriteFile(File(), text);
    // The folder takes files from anyone, so only the file's own permission stands in the way.
    fs::permissions(dir_, fs::perms::all);
    fs::permissions(File(), fs::perms::none);
    // The result comes back only as an int, so each check returns its own number to show which one
    // failed.
    const int code = RunWithoutPrivileges([&] {
        SettingsStore store(File());
        store.SetInt("Round", 1);
        // HighScore reads as the default 0 although the file holds 900, and the save must fail so
        // that the 900 is not lost.
        if (store.GetInt("HighScore") != 0 || store.Save()) return 1;
        if (store.SaveError().find(File().string()) == std::string::npos) return 2;
        if (SettingsStore::CheckReadable(File()).find(File().string()) == std::string::npos)
            return 3;
        SettingsStore other(dir_ / "other.json");  // a save there works: the folder is writable
        other.SetInt("Round", 1);
        return other.Save() ? 0 : 4;
    });
    // Restored before the skip and before the read below, which needs the permission when the test
    // does not run as root.
    fs::permissions(File(), fs::perms::owner_read | fs::perms::owner_write);
    if (code < 0) GTEST_SKIP() << "no process that file permissions hold back";
    EXPECT_EQ(code, 0);
    EXPECT_EQ(ReadFile(File()), text);

    // A loop of links can't be read by anyone.
    fs::remove(File());
    // A relative link target is resolved from the link's own folder, so this link points to
    // itself. Opening it fails for root too, so this part needs no dropped privileges.
    fs::create_symlink("settings.json", File());
    warnings_.clear();
    SettingsStore store(File());
    store.SetInt("Round", 1);
    EXPECT_FALSE(store.Save());
    // is_symlink looks at the link itself without following it. A save that went through would
    // have renamed a regular file over it.
    EXPECT_TRUE(fs::is_symlink(File()));
    EXPECT_NE(SettingsStore::CheckReadable(File()), "");
    ASSERT_FALSE(warnings_.empty());
    EXPECT_NE(warnings_[0].find("could not read"), std::string::npos) << warnings_[0];
    EXPECT_EQ(SettingsStore::CheckReadable(dir_ / "absent.json"), "");
}

TEST_F(SettingsStoreTest, AnEmptyFileReadsAsNoFileAndIsNotSetAside) {
    for (const char* empty : {"", " \n\t\r\n"}) {
        WriteFile(File(), empty);
        SettingsStore store(File());
        EXPECT_FALSE(store.HasKey("A"));
        // One entry means that the empty file is still in place and that no ".corrupt" file was
        // made beside it.
        EXPECT_EQ(Entries(dir_), 1) << "nothing set aside";
        store.SetInt("A", 1);
        ASSERT_TRUE(store.Save());
        EXPECT_EQ(SettingsStore(File()).GetInt("A"), 1);
        fs::remove(File());
    }
}

TEST_F(SettingsStoreTest, CheckWritableRefusesPathsNoSaveCanUse) {
    WriteFile(dir_ / "plain", "x");
    fs::create_directories(dir_ / "folder");
    // Each problem is a fragment to find in the returned message. "plain" serves twice: as a file
    // it can be replaced, as a parent folder it blocks the path. The /proc rows fail even for
    // root, because that file system takes no new entries.
    const struct {
        fs::path file;
        const char* problem;  // "" when a save can succeed
    } cases[] = {
        {dir_ / "settings.json", ""},
        {dir_ / "new" / "deeper" / "settings.json", ""},
        {dir_ / "plain", ""},  // an existing file is replaced
        {dir_ / "folder", "is a directory"},
        {dir_ / "plain" / "settings.json", "cannot create the folder"},
        {"/proc/vexa-no-such-folder/settings.json", "cannot create the folder"},
        {"/proc/settings.json", "cannot create a file in /proc"},
    };
    for (const auto& c : cases) {
        const std::string problem = SettingsStore::CheckWritable(c.file);
        // Needs a branch of its own, since searching for "" succeeds in any string and would
        // accept every message.
        if (*c.problem == '\0') {
            EXPECT_EQ(problem, "") << c.file;
        } else {
            EXPECT_NE(problem.find(c.problem), std::string::npos) << c.file << ": " << problem;
        }
    }
    // The folders made by the check stay behind; only its scratch file is removed.
    EXPECT_EQ(Entries(dir_ / "new" / "deeper"), 0) << "the scratch file is gone";
    EXPECT_EQ(ReadFile(dir_ / "plain"), "x");
}

TEST_F(SettingsStoreTest, FailedRenameOrDirectoryLeavesNoTemporaryFile) {
    // The target is a directory, so the rename over it fails after the temporary was written.
    fs::create_directories(dir_ / "taken" / "settings.json" / "inside");
    SettingsStore blocked(dir_ / "taken" / "settings.json");
    warnings_.clear();  // loading already warned that the file is not a regular file
    blocked.SetInt("A", 1);
    EXPECT_FALSE(blocked.Save());
    EXPECT_EQ(Entries(dir_ / "taken"), 1) << "only the directory in the way";

    // A parent that is a regular file cannot become a directory.
    WriteFile(dir_ / "plain", "x");
    SettingsStore nested(dir_ / "plain" / "settings.json");
    nested.SetInt("A", 1);
    EXPECT_FALSE(nested.Save());
    EXPECT_EQ(nested.GetInt("A"), 1);
    // One for each failed save since the clear above, so loading a path below a regular file adds
    // none of its own.
    EXPECT_EQ(warnings_.size(), 2u);
}

TEST_F(SettingsStoreTest, UnreadableFilesAreSetAsideUnderFreshNames) {
    // Besides broken syntax, these are well-formed documents with a wrong shape or value.
    // 3000000000 is above the int maximum of 2147483647, and 3.5e38 is above the float maximum of
    // about 3.4e38. An entry must hold exactly one known type, and a number is not accepted as
    // text: "1.5" in quotes is no float.
    const std::vector<std::string> damaged = {
        "{ \"version\": 1, \"settings\": {",
        "[1, 2]",
        R"({"version": 2, "settings": {}})",
        R"({"version": 1})",
        R"({"version": 1, "settings": {"A": {"int": 1, "float": 1.0}}})",
        R"({"version": 1, "settings": {"A": {"int": 1.5}}})",
        R"({"version": 1, "settings": {"A": {"int": 3000000000}}})",
        R"({"version": 1, "settings": {"A": {"float": 3.5e38}}})",
        R"({"version": 1, "settings": {"A": {"string": 5}}})",
        R"({"version": 1, "settings": {"A": {"bool": true}}})",
        R"({"version": 1, "settings": {"A": {"float": "infinity"}}})",
        R"({"version": 1, "settings": {"A": {"float": "1.5"}}})",
    };
    for (std::size_t i = 0; i < damaged.size(); ++i) {
        SCOPED_TRACE(damaged[i]);
        WriteFile(File(), damaged[i]);
        warnings_.clear();
        const SettingsStore store(File());

        // Files set aside in earlier rounds stay, so the names count up: round 0 takes ".corrupt",
        // round 1 ".corrupt-1", and the last, round 11, ".corrupt-11".
        const fs::path aside = dir_ / (i == 0 ? "settings.json.corrupt"
                                              : "settings.json.corrupt-" + std::to_string(i));
        // Nothing is taken over from a damaged file, not even an entry that could be read in part.
        EXPECT_FALSE(store.HasKey("A"));
        EXPECT_FALSE(fs::exists(File()));
        ASSERT_TRUE(fs::exists(aside));
        // The damaged text is kept byte for byte, so its owner can still recover values by hand.
        EXPECT_EQ(ReadFile(aside), damaged[i]);
        ASSERT_EQ(warnings_.size(), 1u);
        EXPECT_NE(warnings_[0].find(File().string()), std::string::npos) << warnings_[0];
        EXPECT_NE(warnings_[0].find(aside.string()), std::string::npos) << warnings_[0];
    }
}

TEST_F(SettingsStoreTest, CurrentIsNeverNullAndBacksTheStaticFacade) {
    // The test keeps its own pointer to see that the static calls reach this very object.
    auto store = std::make_shared<SettingsStore>(File());
    SettingsStore::SetCurrent(store);
    EXPECT_EQ(&SettingsStore::Current(), store.get());

    StoredSettings::SetInt("HighScore", 10);
    StoredSettings::SetFloat("LifeLeft", 12.5f);
    StoredSettings::SetString("LastLevel", "Arena");
    EXPECT_EQ(store->GetInt("HighScore"), 10);
    EXPECT_EQ(StoredSettings::GetFloat("LifeLeft"), 12.5f);
    EXPECT_EQ(StoredSettings::GetString("LastLevel"), "Arena");
    // LastLevel holds a string, so the static call falls back to the default just as the member
    // function does.
    EXPECT_EQ(StoredSettings::GetInt("LastLevel", -1), -1);
    EXPECT_TRUE(StoredSettings::HasKey("LifeLeft"));
    StoredSettings::DeleteKey("LifeLeft");
    EXPECT_FALSE(store->HasKey("LifeLeft"));
    ASSERT_TRUE(StoredSettings::Save());
    EXPECT_EQ(SettingsStore(File()).GetInt("HighScore"), 10);
    StoredSettings::DeleteAll();
    EXPECT_FALSE(store->HasKey("HighScore"));

    SettingsStore::SetCurrent(nullptr);
    // The local pointer still keeps the old store alive, so its address cannot be reused and the
    // comparison means something.
    EXPECT_NE(&SettingsStore::Current(), store.get());
    EXPECT_TRUE(SettingsStore::Current().File().empty());
    EXPECT_FALSE(StoredSettings::HasKey("LastLevel"));
}

TEST_F(SettingsStoreTest, DefaultFileFollowsTheDataHome) {
    // Copies the text, because a later setenv may invalidate the pointer from getenv. nullopt
    // keeps an unset variable apart from an empty one.
    const auto saved = [](const char* name) -> std::optional<std::string> {
        const char* value = std::getenv(name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    };
    // The environment belongs to the whole process, so later tests would see a change. A variable
    // that was unset is unset again rather than left empty.
    const auto restore = [](const char* name, const std::optional<std::string>& value) {
        if (value) {
            ::setenv(name, value->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    };
    const auto dataHome = saved("XDG_DATA_HOME");
    const auto home = saved("HOME");

    ::setenv("HOME", "/home/player", 1);
    ::setenv("XDG_DATA_HOME", "/data/home", 1);
    EXPECT_EQ(SettingsStore::DefaultFile(), fs::path("/data/home/vexa/settings.json"));
    ::setenv("XDG_DATA_HOME", "relative/ignored", 1);
    // A relative XDG_DATA_HOME is ignored, so the path comes from HOME as if the variable were
    // unset.
    EXPECT_EQ(SettingsStore::DefaultFile(),
              fs::path("/home/player/.local/share/vexa/settings.json"));
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(SettingsStore::DefaultFile(),
              fs::path("/home/player/.local/share/vexa/settings.json"));

    // The checks above use EXPECT, which does not return from the test, so a failed one still
    // reaches these lines.
    restore("XDG_DATA_HOME", dataHome);
    restore("HOME", home);
}

}  // namespace
}  // namespace engine
