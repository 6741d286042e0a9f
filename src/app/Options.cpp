/*
 * Turns the argument list into an Options value in two passes. The loop reads from left to right
 * and checks each value on its own as it is stored; the rules between options come after the loop,
 * so they hold whatever the order of the flags. The first problem ends the parse with false and a
 * message in `error`, and by then `out` may hold the options read so far. Fields that no argument
 * touches keep what the caller put there.
 */
#include "app/Options.h"

#include <charconv>
#include <cmath>

namespace tov {

namespace {
// Accepts a whole decimal number and nothing else: from_chars skips no blanks and takes no plus
// sign, and the end check refuses "12x". Empty text and numbers too large for a long fail as well.
// With "12x" `out` has already become 12, so use it only after a true result.
bool parseLong(const std::string& s, long& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}
// Splits at the first 'x': "1280x720" gives 1280 and 720, while "1280x720x2" fails because "720x2"
// is not a number. The two outputs are written only once both numbers have passed, so a bad size
// leaves the old one in place.
bool parseSize(const std::string& s, int& w, int& h) {
    size_t x = s.find('x');
    if (x == std::string::npos) return false;
    long lw, lh;
    if (!parseLong(s.substr(0, x), lw) || !parseLong(s.substr(x + 1), lh)) return false;
    // Checking the range on the long values first means the casts to int below cannot lose
    // anything.
    if (lw < 16 || lw > 16384 || lh < 16 || lh > 16384) return false;
    w = static_cast<int>(lw);
    h = static_cast<int>(lh);
    return true;
}
// from_chars also reads "inf" and "nan" as floats; isfinite turns them down, so callers need only
// compare ranges. Like parseLong, it may have written `out` when it answers false.
bool parseFloat(const std::string& s, float& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size() && std::isfinite(out);
}
} // namespace

// The ranges and defaults in this text are typed by hand. A changed limit in parseOptions or
// parseSize, or a changed default in Options, has to be changed here too.
std::string usageText() {
    return "usage: tovalinn [options]\n"
           "  --help                 show this help and exit\n"
           "  --version              show the version and exit\n"
           "  --list-components      list every component class with its fields and operations, then exit\n"
           "  --headless             no window, no graphics, no sound device\n"
           "  --frames N             stop after N frames\n"
           "  --fixed-dt S           every frame advances the game clock by S seconds\n"
           "  --scene NAME           start in the scene NAME instead of the boot scene\n"
           "  --level NAME           start the level NAME in single player, as the menu's start button does\n"
           "  --autoplay             the built-in player plays the round (needs --level); prints RESULT and exits\n"
           "  --profile DIR          keep settings, saves and logs in DIR\n"
           "  --platform KIND        desktop (default), ios-sim or android-sim\n"
           "  --editor               behave as the development-editor run\n"
           "  --log-level LEVEL      info (default), warning or error\n"
           "  --windowed             play in a window (default)\n"
           "  --fullscreen           play on the whole desktop (no mode switch)\n"
           "  --size WxH             window size in pixels, each 16..16384 (default 1280x720)\n"
           "  --vsync on|off         wait for the display between frames (default on)\n"
           "  --screenshot FILE.png  save the last frame as a PNG picture (needs --frames)\n"
           "  --screenshot-at N      save frame N (1 or more) instead, and go on playing (in a match:\n"
           "                         frame N of the level, counted from its start)\n"
           "  --quality Q            graphics for this run: auto, low, medium or high (default: the\n"
           "                         settings panel's choice, first auto)\n"
           "  --no-ar                place the level without AR (ios-sim, android-sim; single player and matches)\n"
           "  --ar-no-worldmap       the simulated iPhone has no world maps (no ARKit 2)\n"
           "  --arcore-availability VALUE  what the ARCore check answers: 0, 1, 2, 100, 201, 202 or 203 (default)\n"
           "  --ar-deny-camera       the simulated phone refuses the camera permission\n"
           "  --ar-session-error CODE  the simulated AR session fails with CODE (200..299)\n"
           "  --ar-stand DEGREES     the simulated phone starts this far around the table (-120..120;\n"
           "                         0 in front of it, the default; 90 at its right-hand end)\n"
           "  --seed N               seed the random generator with N (0 or more); without it runs with a\n"
           "                         fixed step (--fixed-dt, or --headless) use 1, other runs a fresh seed\n"
           "  --bot-speed F          the built-in player's speed (1 default, 0.5 half as fast)\n"
           "  --host                 host a LAN match of --level (with --players and --targets)\n"
           "  --bind ADDRESS         where a hosted match listens (default 127.0.0.1; 0.0.0.0: every interface)\n"
           "  --join ADDRESS[:PORT]  join the match hosted at ADDRESS (an IPv4 address)\n"
           "  --port N               the match's port (default 7777; 0 with --host: any free port)\n"
           "  --name NAME            the player's name (stored as the settings' name field does)\n"
           "  --players N            the host starts the level once N players (itself included) joined\n"
           "  --targets N            targets per round in a hosted match: 5, 10, 15 or 20 (default 5)\n"
           "  --lan-interface NAME   announce and look for LAN games on interface NAME, or on all of\n"
           "                         them with 'all' (default: the LAN_INTERFACE setting, else all);\n"
           "                         'lo' keeps every broadcast on this machine\n"
           "  --discovery-port N     the UDP port of the LAN announcements (default 47777)\n"
           "  --via-menu             with --autoplay: --host / --join go through the menu's screens\n"
           "  --join-first           with --via-menu: join the first game the games list shows\n";
}

// `args` must not contain the program's name, since the first element is already read as an
// option. When an option is repeated, the later value replaces the earlier one.
bool parseOptions(const std::vector<std::string>& args, Options& out, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Moves `i` on to the value, so the loop's own increment then steps past it. `a` was bound
        // before that and still names the option. The value is taken whatever it looks like, which
        // is what lets "--ar-stand -90" work.
        auto value = [&](std::string& v) {
            if (i + 1 >= args.size()) {
                error = "option '" + a + "' needs a value (see --help)";
                return false;
            }
            v = args[++i];
            return true;
        };
        std::string v;
        // --help and --version only set a flag here; the remaining arguments are still parsed and
        // checked, so "--help --nonsense" answers false.
        if (a == "--help" || a == "-h") out.help = true;
        else if (a == "--version") out.version = true;
        else if (a == "--list-components") out.listComponents = true;
        else if (a == "--headless") out.headless = true;
        else if (a == "--editor") out.editor = true;
        else if (a == "--frames") {
            long n;
            if (!value(v)) return false;
            // `n` has no starting value; the short circuit keeps it from being read when the parse
            // failed. 0 is allowed and makes the loop in runGame end before its first frame.
            if (!parseLong(v, n) || n < 0) {
                error = "--frames needs a whole number of frames (0 or more), not '" + v + "'";
                return false;
            }
            out.frames = n;
        } else if (a == "--screenshot-at") {
            long n;
            if (!value(v)) return false;
            // Starts at 1, unlike --frames, because a picture needs a frame that has been drawn.
            if (!parseLong(v, n) || n < 1) {
                error = "--screenshot-at needs a frame number (1 or more), not '" + v + "'";
                return false;
            }
            out.screenshotAt = n;
        } else if (a == "--fixed-dt") {
            float f;
            if (!value(v)) return false;
            // A step of 0 would leave the game clock standing still, so it is refused; 1 is still
            // accepted. A usual value is about 0.0167, for 60 frames a second.
            if (!parseFloat(v, f) || f <= 0.f || f > 1.f) {
                error = "--fixed-dt needs a frame time in seconds above 0 and at most 1, not '" + v + "'";
                return false;
            }
            out.fixedDt = f;
        } else if (a == "--scene") {
            if (!value(v)) return false;
            // Keeps the value a plain scene name: a slash or ".." would make it a path. --level
            // below applies the same test, as its value is loaded as a scene too.
            if (v.empty() || v.find('/') != std::string::npos || v.find("..") != std::string::npos) {
                error = "--scene needs a scene name, not '" + v + "'";
                return false;
            }
            out.scene = v;
        } else if (a == "--level") {
            if (!value(v)) return false;
            if (v.empty() || v.find('/') != std::string::npos || v.find("..") != std::string::npos) {
                error = "--level needs a level's scene name, not '" + v + "'";
                return false;
            }
            out.level = v;
        } else if (a == "--seed") {
            std::uint64_t n;
            if (!value(v)) return false;
            // Read straight into 64 unsigned bits instead of through parseLong, so the upper half
            // of the range is usable. For an unsigned type from_chars accepts no minus sign, so
            // "-1" fails.
            auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
            if (v.empty() || ec != std::errc() || p != v.data() + v.size()) {
                error = "--seed needs a whole number (0 or more), not '" + v + "'";
                return false;
            }
            out.seed = n;
        } else if (a == "--no-ar") {
            out.noAr = true;
        } else if (a == "--ar-no-worldmap") {
            out.arNoWorldMap = true;
        } else if (a == "--ar-deny-camera") {
            out.arDenyCamera = true;
        } else if (a == "--arcore-availability") {
            long n;
            if (!value(v)) return false;
            // The codes have gaps, so they are listed one by one; a range test would let values
            // such as 3 or 150 through.
            if (!parseLong(v, n) || !(n == 0 || n == 1 || n == 2 || n == 100 || n == 201 || n == 202 || n == 203)) {
                error = "--arcore-availability must be 0, 1, 2, 100, 201, 202 or 203, not '" + v + "'";
                return false;
            }
            out.arCoreAvailability = static_cast<int>(n);
        } else if (a == "--ar-session-error") {
            long n;
            if (!value(v)) return false;
            if (!parseLong(v, n) || n < 200 || n > 299) {
                error = "--ar-session-error needs a session error code 200..299, not '" + v + "'";
                return false;
            }
            out.arSessionError = static_cast<int>(n);
        } else if (a == "--ar-stand") {
            if (!value(v)) return false;
            // Parsed directly into the field, with both ends included: -120 and 120 pass, 120.5
            // does not.
            if (!parseFloat(v, out.arStandDegrees) || !(out.arStandDegrees >= -120.f && out.arStandDegrees <= 120.f)) {
                error = "--ar-stand needs degrees around the table, -120..120, not '" + v + "'";
                return false;
            }
        } else if (a == "--autoplay") {
            out.autoplay = true;
        } else if (a == "--profile") {
            if (!value(v)) return false;
            if (v.empty()) {
                error = "--profile needs a folder";
                return false;
            }
            out.profileDir = v;
        } else if (a == "--platform") {
            if (!value(v)) return false;
            // parsePlatformKind fills in the field itself and reports whether it knew the word.
            if (!parsePlatformKind(v, out.platform)) {
                error = "--platform must be desktop, ios-sim or android-sim, not '" + v + "'";
                return false;
            }
        } else if (a == "--log-level") {
            if (!value(v)) return false;
            if (!Log::parseLevel(v, out.logLevel)) {
                error = "--log-level must be info, warning or error, not '" + v + "'";
                return false;
            }
        } else if (a == "--windowed") {
            // Shares one field with --fullscreen, so the later of the two wins.
            out.fullscreen = false;
        } else if (a == "--fullscreen") {
            out.fullscreen = true;
        } else if (a == "--size") {
            if (!value(v)) return false;
            if (!parseSize(v, out.windowWidth, out.windowHeight)) {
                error = "--size needs WIDTHxHEIGHT in pixels, each 16..16384, not '" + v + "'";
                return false;
            }
        } else if (a == "--vsync") {
            if (!value(v)) return false;
            if (v != "on" && v != "off") {
                error = "--vsync must be on or off, not '" + v + "'";
                return false;
            }
            out.vsync = v == "on";
        } else if (a == "--screenshot") {
            if (!value(v)) return false;
            if (v.empty()) {
                error = "--screenshot needs a file name";
                return false;
            }
            out.screenshot = v;
        } else if (a == "--bot-speed") {
            if (!value(v)) return false;
            // runGame divides the bot's think times by this value, so 0 must be kept out. A speed
            // of 2 halves the times and 0.5 doubles them.
            if (!parseFloat(v, out.botSpeed) || out.botSpeed <= 0.f || out.botSpeed > 100.f) {
                error = "--bot-speed needs a speed above 0 (1 is normal), not '" + v + "'";
                return false;
            }
        } else if (a == "--host") {
            out.host = true;
        } else if (a == "--bind") {
            if (!value(v)) return false;
            // Looks at the characters only: digits and dots pass, which rules out host names and
            // IPv6 text.
            if (v.empty() || v.find_first_not_of("0123456789.") != std::string::npos) {
                error = "--bind needs an IPv4 address, not '" + v + "'";
                return false;
            }
            out.bindAddress = v;
            // Records that the address was asked for, because runGame overrides the menu's host
            // address only in that case and otherwise leaves it alone.
            out.bindGiven = true;
        } else if (a == "--join") {
            if (!value(v)) return false;
            std::string address = v;
            // The port is optional. "ADDRESS:7000" gives port 7000 and the text before the last
            // colon as the address; a colon with nothing after it fails in parseLong. Without a
            // colon, out.port stays as it is.
            if (size_t colon = v.rfind(':'); colon != std::string::npos) {
                long p;
                if (!parseLong(v.substr(colon + 1), p) || p < 1 || p > 65535) {
                    error = "--join needs ADDRESS[:PORT] with a port 1..65535, not '" + v + "'";
                    return false;
                }
                address = v.substr(0, colon);
                // This is the field that --port writes too, so the later of the two options
                // decides.
                out.port = static_cast<int>(p);
            }
            if (address.empty() || address.find_first_not_of("0123456789.") != std::string::npos) {
                error = "--join needs an IPv4 address, not '" + v + "'";
                return false;
            }
            out.joinAddress = address;
        } else if (a == "--port") {
            if (!value(v)) return false;
            long p;
            // 0 has to pass here because --host may still follow; whether it is allowed is settled
            // after the loop.
            if (!parseLong(v, p) || p < 0 || p > 65535) {
                error = "--port needs a port number 1..65535 (0: any free port, for --host), not '" + v + "'";
                return false;
            }
            out.port = static_cast<int>(p);
        } else if (a == "--name") {
            if (!value(v)) return false;
            // A name of nothing but spaces and tabs is refused, while blanks around other
            // characters are kept. size() counts bytes, so a UTF-8 letter outside ASCII uses up
            // more than one of the 64.
            if (v.find_first_not_of(" \t") == std::string::npos || v.size() > 64) {
                error = "--name needs a name of 1 to 64 characters";
                return false;
            }
            out.playerName = v;
        } else if (a == "--players") {
            if (!value(v)) return false;
            long n;
            if (!parseLong(v, n) || n < 1 || n > 16) {
                error = "--players needs a number of players 1..16, not '" + v + "'";
                return false;
            }
            out.players = static_cast<int>(n);
        } else if (a == "--targets") {
            if (!value(v)) return false;
            long n;
            // The menu bot builds a button's name from this number, for example "Target Amount 10
            // Button", so a new amount also needs such a button in the lobby.
            if (!parseLong(v, n) || (n != 5 && n != 10 && n != 15 && n != 20)) {
                error = "--targets must be 5, 10, 15 or 20, not '" + v + "'";
                return false;
            }
            out.targets = static_cast<int>(n);
        } else if (a == "--lan-interface") {
            if (!value(v)) return false;
            if (v.empty() || v.size() > 15 || v.find_first_of(" /\t") != std::string::npos) {
                error = "--lan-interface needs an interface name (like lo or eth0) or all, not '" + v + "'";
                return false;
            }
            out.lanInterface = v;
        } else if (a == "--discovery-port") {
            if (!value(v)) return false;
            long p;
            // Unlike --port, 0 is refused here, with or without --host.
            if (!parseLong(v, p) || p < 1 || p > 65535) {
                error = "--discovery-port needs a port number 1..65535, not '" + v + "'";
                return false;
            }
            out.discoveryPort = static_cast<int>(p);
        } else if (a == "--via-menu") {
            out.viaMenu = true;
        } else if (a == "--join-first") {
            out.joinFirst = true;
        } else if (a == "--quality") {
            if (!value(v)) return false;
            // The result goes into the field before it is tested. An unknown word leaves the field
            // empty, and the parse then fails.
            out.quality = parseQuality(v);
            if (!out.quality) {
                error = "--quality must be auto, low, medium or high, not '" + v + "'";
                return false;
            }
        } else {
            error = "unknown option '" + a + "' (see --help)";
            return false;
        }
    }
    // From here on the options are checked against each other. The order matters only for the
    // message: with several conflicts, the first one found is reported.
    if (out.host && out.joinAddress) {
        error = "--host and --join exclude each other";
        return false;
    }
    // A joining player has to know the port to connect to; only a host can let the system choose
    // one. This also catches a --port 0 that came after a --join with a port of its own.
    if (out.port == 0 && !out.host) {
        error = "--port 0 (any free port) is for --host only";
        return false;
    }
    if (out.host && !out.level) {
        error = "--host needs --level NAME (the level the match plays)";
        return false;
    }
    // Both ways of joining are covered, so a given level means single play or hosting from here
    // on.
    if ((out.joinAddress || out.joinFirst) && out.level) {
        error = "--join takes the level from the host: leave out --level";
        return false;
    }
    // With this rule and the one for --host and --join, at most one of the three is set, and so
    // runGame's choice of the bot's role does not depend on the order in which it tests them.
    if (out.joinFirst && (!out.viaMenu || out.host || out.joinAddress)) {
        error = "--join-first goes with --via-menu and without --host or --join";
        return false;
    }
    if (out.viaMenu && !out.autoplay) {
        error = "--via-menu needs --autoplay (the built-in player goes through the menus)";
        return false;
    }
    // Together with the rules above, --via-menu now stands for exactly one of host, join by
    // address and join first.
    if (out.viaMenu && !out.host && !out.joinAddress && !out.joinFirst) {
        error = "--via-menu needs --host, --join ADDRESS or --join-first";
        return false;
    }
    if (out.viaMenu && out.host && out.port == 0) {
        error = "--via-menu hosts on a given --port (the menu announces it)";
        return false;
    }
    // A joining bot is exempt because its level comes from the host.
    if (out.autoplay && !out.level && !out.joinAddress && !out.joinFirst) {
        error = "--autoplay needs --level NAME (the player starts in that level)";
        return false;
    }
    // Headless runs use the null renderer and have no window, and runGame takes pictures only in
    // its window branch.
    if (out.screenshot && out.headless) {
        error = "--screenshot needs the real renderer: leave out --headless";
        return false;
    }
    if (out.screenshotAt && !out.screenshot) {
        error = "--screenshot-at needs --screenshot FILE.png";
        return false;
    }
    // Without --screenshot-at the picture is taken when the frame counter reaches the limit. With
    // no limit, or a limit of 0, that frame would not come: --frames 300 saves frame 300.
    if (out.screenshot && !out.screenshotAt && (!out.frames || *out.frames < 1)) {
        error = "--screenshot needs --frames N with N of 1 or more (the picture is the last frame), or --screenshot-at N";
        return false;
    }
    return true;
}

} // namespace tov
