/*
 * Turns an empty handle's type and label into a MissingReference, using the ABI's demangled type
 * name.
 */
#include "engine/core/ref.h"

#include <cstdlib>
#include <cxxabi.h>

namespace gorvo {

void throwMissingReference(const std::type_info& type, const char* label) {
    int status = 0;
    char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string t = (status == 0 && name) ? name : type.name();
    std::free(name);
    // Keeps only the last segment, so "gorvo::Door" reads "Door".
    if (auto colon = t.rfind("::"); colon != std::string::npos) t = t.substr(colon + 2);
    throw MissingReference("missing reference to a " + t, label);
}

} // namespace gorvo
