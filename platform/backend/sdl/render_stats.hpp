#pragma once
// What the last rendered frame drew, for tests and benchmarks.
namespace eng::sdl {

struct RenderStats {
  int cameras = 0;
  int sprites = 0;
  int texts = 0;
  int lines = 0;
  int meshes = 0;
  int triangles = 0;  // mesh triangles after culling
  int particles = 0;
  int uiImages = 0;
  int uiTexts = 0;
  int guiCommands = 0;
  int geometryCalls = 0;  // calls into the renderer, to see batching work
};

}  // namespace eng::sdl
