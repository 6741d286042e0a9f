/*
 * Keeps linked GLSL programs on disk in the driver's own binary form, so that a later run can skip
 * compiling them. load() and save() derive the same file name from the driver's identity and both
 * shader texts, so a changed driver or shader simply leads to another file. load() checks the
 * whole file before the driver sees it and deletes one that does not fit, after which the caller
 * compiles and save() writes it anew. The folder and the counters are shared by the whole process,
 * and an empty folder turns the cache off.
 */
#include "platform/render/gl/ProgramCache.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>
#include <vector>

#include <unistd.h>

namespace tov::gl {

namespace {

// The file: this header, the driver's identity (identityLength bytes), then its binary.
constexpr char kMark[8] = {'T', 'O', 'V', 'P', 'R', 'O', 'G', '1'};
// Raise this when Header or the order of the parts changes; load() then refuses older files.
constexpr std::uint32_t kLayout = 1;
// Copied to and from the file as raw bytes, 56 in all, with the fields ordered so that no padding
// falls between them.
struct Header {
    char mark[8];
    std::uint32_t layout;
    std::uint32_t format;         // the driver's binary format
    std::uint64_t key;            // of identity and source (also the file's name)
    std::uint64_t sourceCheck;    // the source hashed another way
    std::uint64_t length;         // of the binary
    std::uint64_t checksum;       // of the binary
    std::uint32_t identityLength;
    std::uint32_t reserved;
};

struct State {
    std::string folder;
    ProgramCache::Counts counts;
};
State& state() {
    static State s;
    return s;
}

// Passing an earlier result as `h` continues that hash over more bytes. Overflow wraps, as
// unsigned arithmetic does, and empty input returns `h` unchanged.
std::uint64_t fnv(std::string_view bytes, std::uint64_t h) {
    for (unsigned char c : bytes) h = (h ^ c) * 0x100000001b3ull;
    return h;
}
constexpr std::uint64_t kBasis = 0xcbf29ce484222325ull;
// The halves of kBasis swapped, so the same text hashes differently and a clash in the key is
// unlikely to be one here too.
constexpr std::uint64_t kOtherBasis = 0x84222325cbf29ce4ull;

std::string glText(GLenum what) {
    const char* s = reinterpret_cast<const char*>(glGetString(what));
    return s ? s : "";
}

// Who would read the binary: a blob from another driver, or another version of it, is no use.
std::string driverIdentity() {
    return glText(GL_VENDOR) + "\n" + glText(GL_RENDERER) + "\n" + glText(GL_VERSION) + "\n" +
           glText(GL_SHADING_LANGUAGE_VERSION);
}

// The separator bytes mark where each part ends. Without them "ab" + "c" and "a" + "bc" would give
// one key.
std::uint64_t keyOf(const std::string& identity, const std::string& vertex, const std::string& fragment) {
    std::uint64_t h = fnv(identity, kBasis);
    h = fnv(std::string_view("\x1e", 1), h);
    h = fnv(vertex, h);
    h = fnv(std::string_view("\x1f", 1), h);
    return fnv(fragment, h);
}

std::uint64_t sourceCheckOf(const std::string& vertex, const std::string& fragment) {
    return fnv(fragment, fnv(std::string_view("\x1d", 1), fnv(vertex, kOtherBasis)));
}

// A driver may offer the calls and still list no formats, in which case there is nothing to store.
bool supported() {
    if (epoxy_gl_version() < 41 && !epoxy_has_gl_extension("GL_ARB_get_program_binary")) return false;
    GLint formats = 0;
    glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
    return formats > 0;
}

// Padded to 16 digits, so file names have one length: 255 gives 00000000000000ff.
std::string hex(std::uint64_t v) {
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
    return buf;
}

// Deletes the file so that it is not tried again next run. A failed removal is ignored.
void refuse(const std::string& file) {
    std::error_code ec;
    std::filesystem::remove(file, ec);
    ++state().counts.refused;
}

} // namespace

void ProgramCache::setFolder(const std::string& folder) { state().folder = folder; }
const std::string& ProgramCache::folder() { return state().folder; }
// The folder is tested first, so with the cache off no OpenGL call is made; otherwise a context
// must be current.
bool ProgramCache::enabled() { return !state().folder.empty() && supported(); }

std::string ProgramCache::fileFor(const std::string& vertex, const std::string& fragment) {
    return state().folder + "/" + hex(keyOf(driverIdentity(), vertex, fragment)) + ".bin";
}

// Returns 0 whenever the caller has to compile. A file that does not exist is an ordinary miss and
// is not counted as refused.
GLuint ProgramCache::load(const std::string& vertex, const std::string& fragment) {
    if (!enabled()) return 0;
    const std::string identity = driverIdentity();
    const std::uint64_t key = keyOf(identity, vertex, fragment);
    const std::string file = state().folder + "/" + hex(key) + ".bin";
    std::ifstream in(file, std::ios::binary);
    if (!in) return 0;  // none yet
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    Header h{};
    if (bytes.size() < sizeof h) {
        refuse(file);
        return 0;
    }
    std::memcpy(&h, bytes.data(), sizeof h);
    const size_t payloadAt = sizeof h + h.identityLength;
    // The order matters: the lengths are checked before the identity is compared, the subtraction
    // made or the binary hashed, so none of them runs past the end. With an identity of 100 bytes
    // the binary starts at 156, and a file of 1156 bytes must state a length of 1000.
    if (std::memcmp(h.mark, kMark, sizeof kMark) != 0 || h.layout != kLayout || h.key != key ||
        h.sourceCheck != sourceCheckOf(vertex, fragment) || h.identityLength != identity.size() ||
        bytes.size() < payloadAt || bytes.compare(sizeof h, identity.size(), identity) != 0 || h.length == 0 ||
        bytes.size() - payloadAt != h.length ||
        fnv(std::string_view(bytes).substr(payloadAt), kBasis) != h.checksum) {
        refuse(file);
        return 0;
    }
    // Clears errors left by earlier calls, so that the check below sees only those of
    // glProgramBinary.
    while (glGetError() != GL_NO_ERROR) {
    }
    GLuint program = glCreateProgram();
    glProgramBinary(program, h.format, bytes.data() + payloadAt, static_cast<GLsizei>(h.length));
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (glGetError() != GL_NO_ERROR || !linked) {
        // the driver does not take it (updated, or its own check failed): compile afresh
        glDeleteProgram(program);
        refuse(file);
        return 0;
    }
    ++state().counts.loaded;
    return program;
}

// Expects a program that has linked. Saving is optional: on any failure it returns quietly and the
// program stays usable.
void ProgramCache::save(GLuint program, const std::string& vertex, const std::string& fragment) {
    if (!enabled()) return;
    GLint length = 0;
    glGetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &length);
    if (length <= 0) return;
    std::vector<char> binary(static_cast<size_t>(length));
    GLenum format = 0;
    GLsizei written = 0;
    glGetProgramBinary(program, length, &written, &format, binary.data());
    if (glGetError() != GL_NO_ERROR || written <= 0) return;
    binary.resize(static_cast<size_t>(written));

    const std::string identity = driverIdentity();
    Header h{};
    std::memcpy(h.mark, kMark, sizeof kMark);
    h.layout = kLayout;
    h.format = format;
    h.key = keyOf(identity, vertex, fragment);
    h.sourceCheck = sourceCheckOf(vertex, fragment);
    h.length = binary.size();
    h.checksum = fnv(std::string_view(binary.data(), binary.size()), kBasis);
    h.identityLength = static_cast<std::uint32_t>(identity.size());

    std::error_code ec;
    std::filesystem::create_directories(state().folder, ec);
    const std::string file = state().folder + "/" + hex(h.key) + ".bin";
    // written aside and renamed, so that a reader never sees half a file
    const std::string aside = file + ".part" + std::to_string(::getpid());
    {
        std::ofstream out(aside, std::ios::binary | std::ios::trunc);
        if (!out) return;
        out.write(reinterpret_cast<const char*>(&h), sizeof h);
        out.write(identity.data(), static_cast<std::streamsize>(identity.size()));
        out.write(binary.data(), static_cast<std::streamsize>(binary.size()));
        if (!out) {
            out.close();
            std::filesystem::remove(aside, ec);
            return;
        }
    }
    // The block above has closed the stream by now, so the data is written out before the file
    // gets its final name.
    std::filesystem::rename(aside, file, ec);
    if (ec) std::filesystem::remove(aside, ec);
}

ProgramCache::Counts ProgramCache::counts() { return state().counts; }
void ProgramCache::noteCompiled() { ++state().counts.compiled; }
// Clears the counters only; the folder stays set.
void ProgramCache::resetCounts() { state().counts = {}; }

} // namespace tov::gl
