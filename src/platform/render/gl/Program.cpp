// Compiling and linking the renderer's GLSL programs.

#include "platform/render/gl/Program.h"

namespace tov::gl {

// error is written only on failure, and the failed shader is deleted here, so the caller has
// nothing to release.
GLuint compileShader(GLenum kind, const std::string& source, const char* file, std::string& error) {
    GLuint s = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        // Passing one byte less than the zeroed buffer keeps a terminator at the end; a longer log
        // is cut.
        glGetShaderInfoLog(s, sizeof log - 1, nullptr, log);
        error = std::string(kind == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader (" + file + "): " + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

GLuint linkProgram(const ShaderSource& vs, const ShaderSource& fs, const std::string& defines, std::string& error) {
    // GLSL wants the version line before everything else, so the defines follow it and the shader
    // texts must not bring their own.
    const std::string head = "#version 330 core\n" + defines;
    GLuint v = compileShader(GL_VERTEX_SHADER, head + vs.text, vs.file, error);
    if (!v) return 0;
    GLuint f = compileShader(GL_FRAGMENT_SHADER, head + fs.text, fs.file, error);
    if (!f) {
        glDeleteShader(v);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // Attached shaders are only marked for deletion here and go when the program does, so this is
    // right whether or not the link worked.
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
    return p;
}

} // namespace tov::gl
