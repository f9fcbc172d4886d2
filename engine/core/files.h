#pragma once
#include <filesystem>
#include <string>

namespace gorvo {

// The whole of a file as bytes; false when it cannot be read.
bool readWholeFile(const std::filesystem::path& file, std::string& out);

} // namespace gorvo
