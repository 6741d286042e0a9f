// The game executable: parse the flags, then play.

#include "app/Game.h"
#include "app/Options.h"
#include "platform/Device.h"
#include "platform/Registry.h"

#include <cstdio>
#include <string>
#include <vector>

// Turns the arguments after the program name into Options, then either answers one information
// flag and exits with 0 or returns what runGame answers. A parse error goes to stderr with exit
// code 2. If several information flags are set, help comes before version, and version before the
// component list.
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    tov::Options options;
    std::string error;
    if (!tov::parseOptions(args, options, error)) {
        std::fprintf(stderr, "tovalinn: %s\n", error.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(tov::usageText().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("tovalinn %s\n", tov::Device::appVersion());
        return 0;
    }
    if (options.listComponents) {
        std::fputs(tov::ComponentRegistry::instance().describe().c_str(), stdout);
        return 0;
    }
    return tov::runGame(options);
}
