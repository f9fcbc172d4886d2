#pragma once
// Reading and writing image files (PNG, and anything else stb_image reads) as RGBA.
#include "engine/render/renderer.h"

#include <filesystem>
#include <string>

namespace gorvo {

// Rows top first, 4 bytes a pixel. False with a message naming the file.
bool readImageFile(const std::filesystem::path& file, RgbaImage& out, std::string& error);
bool writePngFile(const std::filesystem::path& file, const RgbaImage& image, std::string& error);

} // namespace gorvo
