// BoxMesh as the render frame draws it: only the faces turned to the camera
// show (each runs clockwise seen from outside), every face is lit from its
// own normal, and each face shows its own cell of the picture.
#include <gtest/gtest.h>

#include <set>

#include "platform/engine/behaviours/box_mesh.hpp"
#include "platform/engine/camera.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/render_components.hpp"
#include "platform/engine/render_frame.hpp"

namespace eng {
namespace {

struct NoArt final : RenderAssets {
  float Aspect(const std::string&) override { return 1; }
  bool CanDrawText() const override { return false; }
};

class BoxMeshFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    GameObject& cam = engine.CreateGameObject("Camera");
    cam.transform().SetPosition({0, 0, -10});
    auto& c = cam.AddComponent<Camera>();
    c.orthographic = false;
    box = &engine.CreateGameObject("Box");
    box->AddComponent<MeshRenderer>();
    mesh = &box->AddComponent<BoxMesh>();
    mesh->size = {2, 2, 2};
    mesh->Build();
  }
  const RenderFrame& Frame() {
    frame.Clear();
    BuildRenderFrame(engine, ComputeViewport(600, 1024, 600, 1024), art, frame);
    return frame;
  }
  Engine engine;
  NoArt art;
  RenderFrame frame;
  GameObject* box = nullptr;
  BoxMesh* mesh = nullptr;
};

TEST_F(BoxMeshFrame, OnlyTheFacesTurnedToTheCameraShow) {
  struct Case {
    Vec3 turn;
    int triangles;
  };
  // A light along the view: the faces seen are the ones turned to it (fully
  // lit), never the far ones (ambient only), so they run the right way round.
  GameObject& lamp = engine.CreateGameObject("Lamp");
  lamp.AddComponent<Light>().ambient = {0.2f, 0.2f, 0.2f, 1};
  box->transform().SetEulerAngles({0, 0, 0});
  for (const FrameVertex& v : Frame().vertices) EXPECT_FLOAT_EQ(v.color.r, 1.0f);
  // Face on: one face; turned about y: two; turned about two axes: three.
  for (const Case c : {Case{{0, 0, 0}, 2}, Case{{0, 45, 0}, 4}, Case{{30, 45, 0}, 6}}) {
    SCOPED_TRACE(c.triangles);
    box->transform().SetEulerAngles(c.turn);
    EXPECT_EQ(Frame().counts.triangles, c.triangles);
  }
}

TEST_F(BoxMeshFrame, EachFaceIsLitFromItsNormalAndShowsItsOwnCell) {
  // A light from the upper left: the faces turned to it are brighter than the one facing away.
  GameObject& sun = engine.CreateGameObject("Sun");
  // (The only light in the scene.)
  sun.transform().SetEulerAngles({40, 30, 0});
  sun.AddComponent<Light>().ambient = {0.2f, 0.2f, 0.2f, 1};
  for (int i = 0; i < 6; ++i) mesh->faceUv.push_back({i / 6.0f, 0, 1 / 6.0f, 1});
  mesh->Build();
  box->transform().SetEulerAngles({30, 45, 0});
  const RenderFrame& f = Frame();
  std::set<float> brightness, cells;
  for (const FrameVertex& v : f.vertices) {
    brightness.insert(v.color.r);
    cells.insert(std::floor(v.uv.x * 6 + 1e-3f));
  }
  EXPECT_EQ(brightness.size(), 3u);  // three faces, three shades
  EXPECT_GE(cells.size(), 3u);       // and three cells of the picture (their edges touch the next cell)
  EXPECT_EQ(box->GetComponent<MeshFilter>()->mesh->Validate(), "");
}

}  // namespace
}  // namespace eng
