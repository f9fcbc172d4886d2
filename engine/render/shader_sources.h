#pragma once
// The renderer's shaders as source text, without a version line (gl::program puts the desktop's
// or OpenGL ES's in front).

namespace gorvo {

// The meshes, lit and fogged; the fragment shader reads the floor textures when SURFACE_TEXTURE
// is defined.
extern const char* const kMeshVertex;
extern const char* const kMeshFragment;
// Depth only, into a shadow map.
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;
// The UI's quads: colour, image or text.
extern const char* const kUiVertex;
extern const char* const kUiFragment;

} // namespace gorvo
