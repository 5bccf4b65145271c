// OrthoTransparencySort and the camera's sort modes: which of two things a
// camera draws first.
#include "behaviour_fixture.hpp"
#include "platform/engine/behaviours/ortho_transparency_sort.hpp"
#include "platform/engine/camera.hpp"

using namespace eng;

namespace {
struct SortMode : slots_test::BehaviourTest {
  Camera& Cam(bool orthographic) {
    auto& go = e.CreateGameObject("Main Camera");
    go.transform().SetPosition({0, 0, -10});
    auto& c = go.AddComponent<Camera>();
    c.orthographic = orthographic;
    return c;
  }
};
// A wide card off to the side but close in depth, and a small one straight ahead, deeper.
constexpr Vec3 kSideNear{12, 0, -8};  // 2 along the axis, about 12.2 away
constexpr Vec3 kAheadFar{0, 0, -5};   // 5 along the axis and 5 away
}  // namespace

TEST_F(SortMode, EachModeOrdersBySightLineOrByAxis) {
  struct Case {
    bool orthographic;
    TransparencySortMode mode;
    bool sideIsFarther;
  };
  using M = TransparencySortMode;
  const Case cases[] = {
      {false, M::Default, true},  {false, M::Perspective, true}, {false, M::Orthographic, false},
      {true, M::Default, false},  {true, M::Perspective, true},  {true, M::Orthographic, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "orthographic " << c.orthographic << " mode " << static_cast<int>(c.mode));
    Camera& cam = Cam(c.orthographic);
    cam.transparencySortMode = c.mode;
    EXPECT_EQ(cam.SortDistance(kSideNear) > cam.SortDistance(kAheadFar), c.sideIsFarther);
    e.DestroyImmediate(&cam.gameObject());
  }
  // Along the axis means along where the camera looks, turned or not.
  Camera& cam = Cam(false);
  cam.transform().SetEulerAngles({0, 90, 0});  // now looking along +x
  cam.transparencySortMode = M::Orthographic;
  EXPECT_NEAR(cam.SortDistance({5, 3, -10}), 5, 1e-4f);
}

TEST_F(SortMode, TheBehaviourHoldsTheModeWhileEnabledAndGivesTheOldOneBack) {
  Camera& cam = Cam(false);
  cam.transparencySortMode = TransparencySortMode::Perspective;
  auto& sort = cam.gameObject().AddComponent<OrthoTransparencySort>();
  EXPECT_EQ(cam.transparencySortMode, TransparencySortMode::Orthographic);
  EXPECT_LT(cam.SortDistance(kSideNear), cam.SortDistance(kAheadFar));
  sort.SetEnabled(false);
  EXPECT_EQ(cam.transparencySortMode, TransparencySortMode::Perspective);
  sort.SetEnabled(true);
  EXPECT_EQ(cam.transparencySortMode, TransparencySortMode::Orthographic);
  e.DestroyImmediate(&sort);
  EXPECT_EQ(cam.transparencySortMode, TransparencySortMode::Perspective);

  // Pointed at a camera elsewhere, or at none.
  Camera& other = Cam(false);
  auto& remote = e.CreateGameObject("sorter").AddComponent<OrthoTransparencySort>();
  remote.camera = &other;
  Frames(1);
  EXPECT_EQ(other.transparencySortMode, TransparencySortMode::Orthographic);
  EXPECT_EQ(cam.transparencySortMode, TransparencySortMode::Perspective);
  e.CreateGameObject("lost").AddComponent<OrthoTransparencySort>();
  Frames(1);
  EXPECT_EQ(log.lines(), std::vector<std::string>{"warning: OrthoTransparencySort on 'lost' has no camera"});
}
