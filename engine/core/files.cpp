/*
 * Reads a file through a binary stream into memory; out keeps its old content when false is
 * returned.
 */
#include "engine/core/files.h"

#include <fstream>
#include <sstream>

namespace gorvo {

bool readWholeFile(const std::filesystem::path& file, std::string& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) return false;
    out = ss.str();
    return true;
}

} // namespace gorvo
