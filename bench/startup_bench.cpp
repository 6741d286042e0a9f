// Start-up time as a player sees it: from launching the program to its first frame on screen,
// against the least any such program can do here, an SDL window with an OpenGL context drawing
// one frame. Each iteration starts a fresh process (offscreen video, the dummy sound driver, a
// throwaway profile folder) and times it until it reports the frame on its standard error:
//
//   Startup/reference     this program run as the reference (window, context, one cleared frame)
//   Startup/main_menu     tovalinn as launched: the boot scene, then the first main-menu frame
//   Startup/house         tovalinn --level House: the first frame of the House level
//   Startup/main_menu_no_program_cache, Startup/house_no_program_cache
//                         the same with the profile's cache folder emptied before each launch,
//                         so that every shader program is compiled (as on a first launch; the
//                         driver's own shader cache is left as it is)
//
// Ratios: main_menu / reference and house / reference. Run with
// --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true on a busy machine.

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string g_self;     // this program, for the reference child
std::string g_profile;  // the games' profile folder

// The reference: an SDL window with the context the game asks for, one cleared frame.
int referenceWindow() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_Window* w = SDL_CreateWindow("reference", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1280, 720,
                                     SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    if (!w) return 1;
    SDL_GLContext ctx = SDL_GL_CreateContext(w);
    if (!ctx) return 1;
    SDL_GL_SetSwapInterval(0);
    glViewport(0, 0, 1280, 720);
    glClearColor(0.2f, 0.3f, 0.5f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    SDL_GL_SwapWindow(w);
    glFinish();
    std::fprintf(stderr, "First frame shown: reference\n");
    std::fflush(stderr);
    SDL_GL_DeleteContext(ctx);
    SDL_DestroyWindow(w);
    SDL_Quit();
    return 0;
}

// Starts `args` with its standard error on a pipe and returns the seconds until a line holding
// `marker` arrives (negative when the program ended first). The child is ended afterwards.
double timeToLine(const std::vector<std::string>& args, const std::string& marker) {
    int fds[2];
    if (pipe(fds) != 0) return -1.0;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], STDERR_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) dup2(null, STDOUT_FILENO);
        close(fds[0]);
        close(fds[1]);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(fds[1]);
    double seconds = -1.0;
    std::string pending;
    char buf[4096];
    for (;;) {
        const ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        pending.append(buf, static_cast<size_t>(n));
        if (pending.find(marker) != std::string::npos) {
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            break;
        }
        if (pending.size() > 8192) pending.erase(0, pending.size() - 256);
    }
    if (pid > 0) {
        kill(pid, SIGKILL);  // the child we started, by its id
        int status = 0;
        waitpid(pid, &status, 0);
    }
    close(fds[0]);
    return seconds;
}

void run(benchmark::State& state, const std::vector<std::string>& args, const std::string& marker,
         bool emptyCache = false) {
    for (auto _ : state) {
        if (emptyCache) {
            std::error_code ec;
            std::filesystem::remove_all(g_profile + "/cache", ec);
        }
        const double s = timeToLine(args, marker);
        if (s < 0) {
            state.SkipWithError(("no '" + marker + "' from " + args[0]).c_str());
            return;
        }
        state.SetIterationTime(s);
    }
}

std::vector<std::string> game(std::vector<std::string> extra) {
    std::vector<std::string> a = {TOVALINN_GAME_BINARY, "--windowed", "--vsync", "off", "--profile", g_profile,
                                  "--frames", "600"};
    a.insert(a.end(), extra.begin(), extra.end());
    return a;
}

void BM_Reference(benchmark::State& s) { run(s, {g_self, "--reference-window"}, "First frame shown: reference"); }
void BM_MainMenu(benchmark::State& s) { run(s, game({}), "First frame shown: MainMenu"); }
void BM_House(benchmark::State& s) { run(s, game({"--level", "House"}), "First frame shown: House"); }
void BM_MainMenuNoCache(benchmark::State& s) { run(s, game({}), "First frame shown: MainMenu", true); }
void BM_HouseNoCache(benchmark::State& s) { run(s, game({"--level", "House"}), "First frame shown: House", true); }

} // namespace

BENCHMARK(BM_Reference)->Name("Startup/reference")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_MainMenu)->Name("Startup/main_menu")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_House)->Name("Startup/house")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_MainMenuNoCache)->Name("Startup/main_menu_no_program_cache")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_HouseNoCache)->Name("Startup/house_no_program_cache")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv) {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (argc > 1 && std::strcmp(argv[1], "--reference-window") == 0) return referenceWindow();
    char self[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    g_self = n > 0 ? std::string(self, static_cast<size_t>(n)) : std::string(argv[0]);
    char folder[] = "/tmp/tovalinn-startup-XXXXXX";
    if (!mkdtemp(folder)) {
        std::perror("startup bench: no profile folder");
        return 1;
    }
    g_profile = folder;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(g_profile, ec);
    return 0;
}
