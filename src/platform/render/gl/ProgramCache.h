#pragma once
// Linked GLSL programs kept from one run to the next: the driver's own binary of each program,
// in a file of the cache folder named after a key made of the driver's identity and the
// program's whole source. Compiling and linking the renderer's programs is a good part of a
// software rasteriser's start-up; loading its binary is a fraction of that.
//
// A cached file is never taken on trust: its header (mark, layout version, key, the driver's
// identity written out in full, length, checksum of the binary) must agree with what this run
// would write, and the driver must accept the binary (its link status). Anything else (a file
// cut short or damaged, another driver or driver version, another source) is deleted and the
// program compiled from its source as without a cache, then saved again.

#include <epoxy/gl.h>

#include <string>

namespace tov::gl {

class ProgramCache {
public:
    /// Where the files go (made when first written); empty: no cache (the default).
    static void setFolder(const std::string& folder);
    static const std::string& folder();
    /// Whether programs are kept: a folder is set and the context can hand out binaries.
    static bool enabled();

    /// A linked program for this vertex and fragment source from the cache; 0 when there is no
    /// usable file (an unusable one is deleted).
    static GLuint load(const std::string& vertex, const std::string& fragment);
    /// Keeps the binary of `program` (linked from this source, with the retrievable hint set)
    /// for the next run. Quietly nothing when the driver has no binary or the folder is not
    /// writable: the cache only saves time.
    static void save(GLuint program, const std::string& vertex, const std::string& fragment);

    /// How this run's programs were made: from the cache, compiled (cache empty or off), and
    /// cached files refused (then compiled too).
    struct Counts {
        int loaded = 0, compiled = 0, refused = 0;
    };
    static Counts counts();
    static void noteCompiled();
    static void resetCounts();
    /// The file a program of this source is kept in (tests damage it).
    static std::string fileFor(const std::string& vertex, const std::string& fragment);
};

} // namespace tov::gl
