/*
 * Loads image files as 8-bit RGBA through stb_image and writes RGBA images as PNG through
 * stb_image_write. Both libraries are compiled in here as static functions.
 */
#include "engine/render/image_file.h"

#include <cerrno>
#include <cstring>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_FAILURE_USERMSG
#include <stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace gorvo {

bool readImageFile(const std::filesystem::path& file, RgbaImage& out, std::string& error) {
    int w = 0, h = 0, channels = 0;
    // The final 4 makes stb_image convert to four channels whatever the file holds; channels
    // receives the file's own count and is not needed.
    stbi_uc* data = stbi_load(file.c_str(), &w, &h, &channels, 4);
    if (!data) {
        error = "cannot read the image " + file.string() + ": " + stbi_failure_reason();
        return false;
    }
    out.width = w;
    out.height = h;
    // Copies the pixels, so stb_image's buffer can be freed. On failure out keeps what it had.
    out.pixels.assign(data, data + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    stbi_image_free(data);
    return true;
}

bool writePngFile(const std::filesystem::path& file, const RgbaImage& image, std::string& error) {
    // The writer reads width * height * 4 bytes without knowing the vector's length, so the size
    // must match exactly: 2 by 3 pixels need 24 bytes.
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() !=
            static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4) {
        error = "there is no image to write to " + file.string();
        return false;
    }
    if (!stbi_write_png(file.c_str(), image.width, image.height, 4, image.pixels.data(), image.width * 4)) {
        error = "cannot write " + file.string() + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

} // namespace gorvo
