#pragma once
// Copies of the game as separate processes for the match tests: headless, fixed frame time, the
// built-in player playing, output to a file, every process bounded by a deadline.

#include "BuildPaths.h"

#include <chrono>
#include <csignal>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tov::test {

using Clock = std::chrono::steady_clock;

/// One copy of the game, its output going to a file.
class GameProcess {
public:
    /// A copy runs with a fixed frame time of 0.02 s unless `fixedStep` is false (a headless
    /// run's own 1/60 s step then).
    GameProcess(const std::string& dir, const std::string& name, std::vector<std::string> args, bool fixedStep = true)
        : out_(dir + "/" + name + ".out") {
        args.insert(args.begin(), {"--headless", "--autoplay", "--profile", dir + "/" + name, "--name", name});
        if (fixedStep) args.insert(args.begin() + 1, {"--fixed-dt", "0.02"});
        pid_ = ::fork();
        if (pid_ == 0) {
            int fd = ::open(out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(fd, 1);
            ::dup2(fd, 2);
            std::vector<char*> argv{const_cast<char*>(TOVALINN_BINARY)};
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(TOVALINN_BINARY, argv.data());
            ::_exit(127);
        }
    }
    ~GameProcess() {
        if (pid_ > 0 && !exited_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    /// Waits for the exit (the process is killed at the deadline); answers the exit code, -1 if killed.
    int wait(Clock::time_point deadline) {
        while (!exited_) {
            int status = 0;
            pid_t r = ::waitpid(pid_, &status, WNOHANG);
            if (r == pid_) {
                exited_ = true;
                code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                break;
            }
            if (Clock::now() > deadline) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, nullptr, 0);
                exited_ = true;
                code_ = -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return code_;
    }
    void kill() { ::kill(pid_, SIGKILL); }
    std::string output() const {
        std::ifstream f(out_);
        std::stringstream ss;
        ss << f.rdbuf();
        return ss.str();
    }
    bool waitFor(const std::string& text, Clock::time_point deadline) const {
        while (Clock::now() < deadline) {
            if (output().find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

private:
    std::string out_;
    pid_t pid_ = -1;
    bool exited_ = false;
    int code_ = -1;
};

/// The port a host started with --port 0 logged ("SERVER >> hosting on 127.0.0.1:PORT").
inline std::string hostPort(const GameProcess& host) {
    static const std::regex line("hosting on 127\\.0\\.0\\.1:(\\d+)");
    std::smatch m;
    const std::string out = host.output();
    return std::regex_search(out, m, line) ? m[1].str() : std::string("0");
}

inline Clock::time_point in(int seconds) { return Clock::now() + std::chrono::seconds(seconds); }

/// "SCORE IS NOW: <name> has <n>" lines (both forms) as name -> score.
inline std::map<std::string, int> scoresIn(const std::string& out) {
    std::map<std::string, int> m;
    static const std::regex line("SCORE IS NOW: (\\S+) has (\\d+)");
    for (auto it = std::sregex_iterator(out.begin(), out.end(), line); it != std::sregex_iterator(); ++it)
        m[(*it)[1]] = std::stoi((*it)[2]);
    return m;
}

struct Result {
    std::string mode, player;
    int rank = 0, score = 0, players = 0;
};
inline std::optional<Result> resultIn(const std::string& out) {
    static const std::regex line("RESULT level=House mode=(host|client) player=(\\S+) rank=(\\d+) score=(\\d+) players=(\\d+)");
    std::smatch m;
    if (!std::regex_search(out, m, line)) return std::nullopt;
    return Result{m[1], m[2], std::stoi(m[3]), std::stoi(m[4]), std::stoi(m[5])};
}

inline int count(const std::string& s, const std::string& what) {
    int n = 0;
    for (size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + 1)) ++n;
    return n;
}

} // namespace tov::test
