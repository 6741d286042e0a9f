// Compiling and linking the renderer's GLSL programs.

#include "platform/render/gl/Program.h"

#include "platform/render/gl/ProgramCache.h"

namespace tov::gl {

// The caller owns the returned shader. `error` is written only on failure.
GLuint compileShader(GLenum kind, const std::string& source, const char* file, std::string& error) {
    GLuint s = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        // The buffer starts zeroed and its last byte is held back, so the text is terminated even
        // when a long log is cut.
        glGetShaderInfoLog(s, sizeof log - 1, nullptr, log);
        error = std::string(kind == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader (" + file + "): " + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

GLuint linkProgram(const ShaderSource& vs, const ShaderSource& fs, const std::string& defines, std::string& error) {
    const std::string head = "#version 330 core\n" + defines;
    const std::string vertex = head + vs.text, fragment = head + fs.text;
    // the driver's binary of the same program from an earlier run, when it checks out
    if (GLuint cached = ProgramCache::load(vertex, fragment)) return cached;
    GLuint v = compileShader(GL_VERTEX_SHADER, vertex, vs.file, error);
    if (!v) return 0;
    GLuint f = compileShader(GL_FRAGMENT_SHADER, fragment, fs.file, error);
    if (!f) {
        glDeleteShader(v);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    const bool keep = ProgramCache::enabled();
    // Has to be set before linking to have an effect on this link.
    if (keep) glProgramParameteri(p, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
    glLinkProgram(p);
    // Attached shaders are only marked here; they go when the program is deleted.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(p, sizeof log - 1, nullptr, log);
        error = std::string("shader program (") + vs.file + ", " + fs.file + "): " + log;
        glDeleteProgram(p);
        return 0;
    }
    // Reached only by programs built from source, as a cache hit returned earlier.
    ProgramCache::noteCompiled();
    if (keep) ProgramCache::save(p, vertex, fragment);
    return p;
}

} // namespace tov::gl
