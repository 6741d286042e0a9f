#pragma once
// GLSL programs: a vertex and a fragment shader compiled with a common head (the version line
// and a variant's #defines), linked, and what the driver said when that fails. The shader texts
// themselves live in render/shaders/*.glsl and are built into the program (shaders/Shaders.h,
// made at build time).

#include <epoxy/gl.h>

#include <string>

namespace tov::gl {

/// One shader text as built into the program.
struct ShaderSource {
    const char* file;  // its file in render/shaders/, for messages
    const char* text;
};

/// Compiles one shader of `kind` (GL_VERTEX_SHADER or GL_FRAGMENT_SHADER). 0 when it does not
/// compile, with `error` naming the stage and `file` and giving the driver's log.
GLuint compileShader(GLenum kind, const std::string& source, const char* file, std::string& error);

/// Links `vs` and `fs`, each preceded by "#version 330 core" and `defines` (lines of "#define X").
/// 0 with `error` when a shader does not compile or the program does not link.
GLuint linkProgram(const ShaderSource& vs, const ShaderSource& fs, const std::string& defines, std::string& error);

} // namespace tov::gl
