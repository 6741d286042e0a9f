#pragma once
// Runs a piece of a test in a child process, for inputs that used to crash the game: a crash, an
// abort or a run-away then fails that one test instead of ending the whole test program.

#include <functional>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <exception>

namespace tov::test {

/// What the child did: its exit code, or 128 + the signal that ended it.
struct ChildResult {
    int code = -1;
    bool ok() const { return code == 0; }
};

/// Runs `body` in a forked child; the child's exit code is what `body` answers (0: passed). A
/// child still running after `seconds` is killed (SIGALRM), so a test that would grow without
/// end finishes too.
inline ChildResult runIsolated(const std::function<int()>& body, unsigned seconds = 30) {
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid == 0) {
        ::alarm(seconds);
        int code = 125;  // an exception got out: the game would have ended there
        try {
            code = body();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "uncaught exception: %s\n", e.what());
        } catch (...) {
            std::fprintf(stderr, "uncaught exception\n");
        }
        std::fflush(nullptr);
        ::_exit(code);
    }
    ChildResult r;
    if (pid < 0) return r;
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return r;
    if (WIFEXITED(status)) r.code = WEXITSTATUS(status);
    else if (WIFSIGNALED(status)) r.code = 128 + WTERMSIG(status);
    return r;
}

} // namespace tov::test
