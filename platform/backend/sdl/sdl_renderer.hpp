#pragma once
// Draws the engine's component data through an SDL renderer: every enabled
// camera in depth order (sprites, text labels, lines, meshes, particles in
// sorting order), then the screen-space UI in hierarchy order, then the GUI
// pass's draw list. It draws; presenting is the caller's step, so a frame
// can be read back first.
#include <memory>
#include <string>
#include <vector>

#include "platform/backend/sdl/letterbox.hpp"
#include "platform/backend/sdl/render_stats.hpp"
#include "platform/engine/engine.hpp"

struct SDL_Renderer;

namespace eng::sdl {

class TextureCache;
class TextRenderer;

class SdlRenderer final : public RenderBackend {
 public:
  // `renderer` must outlive this object. Fonts: SLOTS_FONT or `fontOverride`
  // first, then the DejaVu fonts.
  SdlRenderer(SDL_Renderer* renderer, Engine& engine, std::string fontOverride = {});
  ~SdlRenderer() override;
  SdlRenderer(const SdlRenderer&) = delete;
  SdlRenderer& operator=(const SdlRenderer&) = delete;

  void Render(Engine& engine) override;

  // Sorting layers draw in this order; layers not listed come after, by name.
  void SetSortingLayers(std::vector<std::string> layers) { layers_ = std::move(layers); }
  // Re-reads the output size (after a resize) and fits the logical screen into it.
  void UpdateOutputSize();
  const Letterbox& letterbox() const { return box_; }
  const RenderStats& stats() const { return stats_; }
  TextureCache& textures() { return *textures_; }
  TextRenderer& text() { return *text_; }
  SDL_Renderer* sdl() const { return renderer_; }

 private:
  SDL_Renderer* renderer_;
  Engine& engine_;
  std::unique_ptr<TextureCache> textures_;
  std::unique_ptr<TextRenderer> text_;
  std::vector<std::string> layers_{"Background", "Default", "Foreground", "Effects", "UI"};
  Letterbox box_;
  RenderStats stats_;
};

}  // namespace eng::sdl
