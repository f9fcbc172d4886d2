/*
 * Builds a linked program from two shader sources, compiling the vertex shader first and stopping
 * at the first failure. Each failure path deletes the GL objects made so far, returns 0 and fills
 * the error text, which success leaves untouched.
 */
#include "engine/render/gl_program.h"

#include <string>

namespace gorvo::gl {

namespace {

// The version line and, for OpenGL ES, the precisions that ES leaves to the shader.
const char* shaderHeader(bool gles, GLenum kind) {
    if (!gles) return "#version 330 core\n";
    return kind == GL_VERTEX_SHADER ? "#version 300 es\nprecision highp float;\nprecision highp int;\n"
                                    : "#version 300 es\nprecision highp float;\nprecision highp int;\n"
                                      "precision mediump sampler2DArray;\nprecision highp sampler2DShadow;\n";
}

GLuint compileShader(GLenum kind, const char* source, bool gles, std::string& error,
                     const char* defines = "") {
    GLuint s = glCreateShader(kind);
    // GLSL wants #version ahead of everything but comments and blank space, so the header leads
    // and the defines follow it, before the source that tests them. The null lengths below mean
    // each part ends at its terminator.
    const char* parts[] = {shaderHeader(gles, kind), defines, source};
    glShaderSource(s, 3, parts, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        error = std::string("a shader does not compile: ") + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

} // namespace

GLuint program(const char* vs, const char* fs, bool gles, std::string& error, const char* defines) {
    GLuint v = compileShader(GL_VERTEX_SHADER, vs, gles, error);
    if (!v) return 0;
    GLuint f = compileShader(GL_FRAGMENT_SHADER, fs, gles, error, defines);
    if (!f) {
        glDeleteShader(v);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // Attached shaders are only marked for deletion here; they go when the program does, so the
    // caller has just the program to delete.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        error = std::string("a shader program does not link: ") + log;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

} // namespace gorvo::gl
