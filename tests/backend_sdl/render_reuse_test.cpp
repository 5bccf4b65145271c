// Work the SDL backend saves between frames must not change the picture:
// stretches made once and copied afterwards, cameras another one clears over.
#include "platform/backend/sdl/texture_cache.hpp"
#include "platform/engine/render_components.hpp"
#include "offscreen_fixture.hpp"

using namespace eng;

namespace {

class RenderReuse : public slots_test::OffscreenTest {
 protected:
  SpriteRenderer& AddSprite(const char* art, Vec3 pos, Vec2 size) {
    auto& go = engine->CreateGameObject(art);
    go.transform().SetPosition(pos);
    auto& sr = go.AddComponent<SpriteRenderer>();
    sr.sprite.name = art;
    sr.sprite.size = size;
    return sr;
  }
};

TEST_F(RenderReuse, KeptStretchDrawsTheSamePixelsAsStretchingEachFrame) {
  AddCamera({0.1f, 0.3f, 0.2f, 1});
  // Two-colour art squeezed sideways, tinted and half transparent: the seam's
  // blended colours, the tint and the blending all show any difference.
  auto& squeezed = AddSprite("halves", {-1, 1, 0}, {2, 3});
  squeezed.color = {1, 0.8f, 0.6f, 1};
  squeezed.material.color = {1, 1, 1, 0.6f};
  AddSprite("halves", {1.5f, -2, 0}, {1.3f, 0.4f});  // stretched the other way, opaque
  for (int i = 0; i < 3; ++i) Frame();              // the art's exact-size texture is in use from here
  const std::vector<uint32_t> stretchedEachFrame = pixels;
  const size_t kept = runner->renderer().textures().keptStretches();
  Frame();
  Frame();
  EXPECT_EQ(runner->renderer().textures().keptStretches(), kept + 2) << "both stretches made once and copied since";
  ASSERT_EQ(pixels.size(), stretchedEachFrame.size());
  size_t differing = 0;
  for (size_t i = 0; i < pixels.size(); ++i) differing += pixels[i] != stretchedEachFrame[i];
  EXPECT_EQ(differing, 0u);
  EXPECT_GT(CountDifferent({0, 0, 600, 1024}, {26, 77, 51}, 10), 20000) << "the sprites are drawn";
}

TEST_F(RenderReuse, CameraClearedOverIsSkippedOnlyWhenItsWholeViewIsCovered) {
  Camera& back = AddCamera({0, 1, 0, 1}, "Back");
  back.depth = 0;
  AddSprite("white", {2, 0, 0}, {1, 1}).color = Color::Red();
  Camera& front = AddCamera({0, 0, 1, 1}, "Front");
  front.depth = 1;
  front.cullingMask = 0;  // clears, draws nothing
  Frame();
  EXPECT_EQ(runner->stats().cameras, 1);
  EXPECT_RGB_NEAR(At({500, 512}), 0, 0, 255, 2);
  front.rect = {0, 0, 0.5f, 1};  // now the back camera shows on the right
  Frame();
  EXPECT_EQ(runner->stats().cameras, 2);
  EXPECT_RGB_NEAR(At({100, 512}), 0, 0, 255, 2);
  EXPECT_RGB_NEAR(At({500, 512}), 255, 0, 0, 2);
  EXPECT_RGB_NEAR(At({500, 900}), 0, 255, 0, 2);
}

}  // namespace
