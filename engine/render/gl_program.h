#pragma once
// Shader programs for the renderer's OpenGL 3.3 core or OpenGL ES 3.0 context.
#include "engine/render/gl.h"

#include <string>

namespace gorvo::gl {

// The program of these vertex and fragment shaders, each headed by the version line of the
// context's API (`gles`: OpenGL ES 3.0) and the fragment shader by `defines` after it; 0 with the
// compiler's or linker's message when it does not build.
GLuint program(const char* vs, const char* fs, bool gles, std::string& error, const char* defines = "");

} // namespace gorvo::gl
