#pragma once

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

namespace engine {

// Runs `body` in a child process that permission bits hold back, as the user "nobody" when this
// process is root (root reads and lists whatever it likes), and returns the child's exit code: a
// way to meet unreadable files and folders from a test that runs as root. -1 when no such process
// could be made, for the test to skip; 128 + the signal when the child was killed by one.
inline int RunWithoutPrivileges(const std::function<int()>& body) {
    constexpr int kCannot = 125;
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
        constexpr uid_t kNobody = 65534;
        if (::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
            ::_exit(kCannot);
        const int code = body();
        std::fflush(nullptr);
        ::_exit(code);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child) return -1;
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    const int code = WEXITSTATUS(status);
    return code == kCannot ? -1 : code;
}

}  // namespace engine
