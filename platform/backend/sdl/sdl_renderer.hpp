#pragma once
// Rasterises the engine's render frame (render_frame.hpp: every camera's
// sorted, projected items, the screen-space UI, the GUI pass's draw list)
// through an SDL renderer. The frame is built by the engine, not here; this
// only draws it. Presenting is the caller's step, so a frame can be read
// back first.
#include <memory>
#include <string>
#include <vector>

#include "platform/backend/sdl/letterbox.hpp"
#include "platform/backend/sdl/render_stats.hpp"
#include "platform/engine/engine.hpp"

struct SDL_Renderer;
struct SDL_Vertex;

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
  // The frame last drawn.
  const RenderFrame& frame() const { return frame_; }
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
  RenderFrame frame_;
  std::unique_ptr<RenderAssets> assets_;
  std::vector<SDL_Vertex> batch_;
  std::vector<int> batchIndices_;
};

}  // namespace eng::sdl
