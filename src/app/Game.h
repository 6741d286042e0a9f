#pragma once
// Runs the game for a set of command-line options: settings, logging, the engine and the loop.

#include "app/Options.h"

namespace tov {

/// Plays until the game quits or the frame limit is reached; answers the process exit code.
int runGame(const Options& options);

} // namespace tov
