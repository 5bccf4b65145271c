/*
 * Registers a builder that makes a camera and a square whose behaviour turns it on each update
 * while its coroutine logs.
 */
#include "app/sample_scene.hpp"

#include "platform/engine/camera.hpp"
#include "platform/engine/physics.hpp"

namespace slots {
namespace {

class Spinner final : public eng::Behaviour {
 public:
  int frames = 0;
  void Start() override { StartCoroutine(Tick(), "Tick"); }
  void Update() override {
    ++frames;
    // Scaling by the frame time makes it 90 a second at any frame rate: a 0.02 s frame turns 1.8.
    transform().Rotate({0, 0, 90.0f * deltaTime()});
  }

 private:
  eng::Routine Tick() {
    // Endless; waits before logging.
    for (int s = 1;; ++s) {
      co_await eng::Wait(1.0);
      log().Write("tick " + std::to_string(s));
    }
  }
};

}  // namespace

void RegisterSampleScene(eng::Engine& engine) {
  engine.RegisterScene(kSampleSceneName, [](eng::Engine& e) {
    auto& cam = e.CreateGameObject("Main Camera");
    cam.tag = "MainCamera";
    cam.transform().SetPosition({0, 0, -10});
    cam.AddComponent<eng::Camera>();
    auto& square = e.CreateGameObject("Square");
    square.AddComponent<eng::BoxCollider>();
    square.AddComponent<Spinner>();
  });
}

}  // namespace slots
