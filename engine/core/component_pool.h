#pragma once
// Components live in pools by size class, so that the behaviours a scene loads one after another
// sit next to each other in memory and the frame loop walks them without a cache miss each.
#include <cstddef>

namespace gorvo {

void* allocateComponent(std::size_t size);
void freeComponent(void* p, std::size_t size) noexcept;

} // namespace gorvo
