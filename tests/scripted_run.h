#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "apps/vexa/runner.h"

namespace vexa_test {

// The log of one run of `scene` played by the input script at `script` through the runner's
// code, for `seconds`, with its own settings file; a failed run or anything on standard error
// fails the calling test.
inline std::string ScriptedRunLog(const std::string& scene, const std::string& script,
                                  float seconds, const std::string& settingsName) {
    vexa_app::RunOptions options;
    options.scene = scene;
    options.inputFile = script;
    options.seconds = seconds;
    options.settingsFile = (std::filesystem::temp_directory_path() / settingsName).string();
    std::ostringstream out, err;
    const vexa_app::RunResult result = vexa_app::Run(options, out, err);
    EXPECT_EQ(result.exitCode, 0) << err.str();
    EXPECT_EQ(err.str(), "");
    return out.str();
}

}  // namespace vexa_test
