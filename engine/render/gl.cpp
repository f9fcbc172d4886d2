/*
 * Tells what the current GL context is and can do: in the browser from fixed answers and a walk
 * through its extension list, on the desktop by asking libepoxy.
 */
#include "engine/render/gl.h"

#include <cstring>

namespace gorvo::gl {

#ifdef __EMSCRIPTEN__
bool isDesktop() {
    return false;
}

int version() {
    return 30;
}

bool hasExtension(const char* name) {
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
        const char* e = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
        // The whole name must match, so a mere prefix finds nothing; a null from a failed query is
        // skipped before strcmp could read it.
        if (e && std::strcmp(e, name) == 0) return true;
    }
    return false;
}
#else
bool isDesktop() {
    return epoxy_is_desktop_gl();
}

int version() {
    return epoxy_gl_version();
}

bool hasExtension(const char* name) {
    return epoxy_has_gl_extension(name);
}
#endif

} // namespace gorvo::gl
