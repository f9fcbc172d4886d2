/*
 * Turns C++ type information into short names for messages and builds the exception thrown when an
 * empty handle is used.
 */
#include "engine/core/ref.h"

#include <cstdlib>
#include <cxxabi.h>
#include <string_view>

namespace gorvo {

std::string shortTypeName(const std::type_info& type) {
    int status = 0;
    char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string t = (status == 0 && name) ? name : type.name();
    // The demangler allocates its result with malloc, so it is freed here, after the copy; on
    // failure the pointer is null, which free accepts.
    std::free(name);
    if (auto colon = t.rfind("::"); colon != std::string::npos) t = t.substr(colon + 2);
    return t;
}

void throwMissingReference(const std::type_info& type, const char* label) {
    std::string t = shortTypeName(type);
    bool vowel = !t.empty() && std::string_view("AEIOU").find(t[0]) != std::string_view::npos;
    throw MissingReference(std::string("missing reference to ") + (vowel ? "an " : "a ") + t, label);
}

} // namespace gorvo
