/*
 * Stands in for a scene the build leaves out: the scene's name is registered with a builder that
 * creates one object showing a notice. The notice counts its time on screen in Update, draws
 * itself in OnGUI, and leaves for the slot through Back on Escape, the button or the timeout.
 */
#include "app/not_offered_scene.hpp"

#include "platform/engine/behaviour.hpp"
#include "platform/engine/gui.hpp"
#include "platform/engine/input.hpp"
#include "platform/engine/time.hpp"
#include "slot_engine/plomvale_scene.hpp"

namespace slots {
namespace {

// Back to the slot by itself after this long, so autoplay never waits here.
constexpr float kBackAfterSeconds = 8;

class NotOfferedNotice final : public eng::Behaviour {
 public:
  std::string text;

  void Update() override {
    shown_ += deltaTime();
    if (input().GetKeyDown(eng::Key::Escape) || shown_ >= kBackAfterSeconds) Back();
  }

  void OnGUI() override {
    eng::Gui& gui = engine().gui();
    const float w = static_cast<float>(engine().screen().width), h = static_cast<float>(engine().screen().height);
    gui.DrawTexture({0, 0, w, h}, "bg_plomvale", eng::ScaleMode::ScaleAndCrop);
    eng::GuiStyle box = gui.skin().box;
    box.fontSize = 26;
    box.wordWrap = true;
    box.alignment = eng::TextAnchor::MiddleCenter;
    box.padding = {24, 24, 24, 24};
    // Placed by screen size: at 600x1024 the box spans y 307 to 614, and the button starts at y
    // 655, centred from x 150 to 450.
    gui.Box({40, h * 0.3f, w - 80, h * 0.3f}, text, &box);
    eng::GuiStyle button = gui.skin().button;
    button.fontSize = 26;
    if (gui.Button({w * 0.5f - 150, h * 0.64f, 300, 80}, "Back to the slot", &button)) Back();
  }

 private:
  void Back() {
    // Asks for the slot only once, though the timeout condition stays true on later updates and a
    // click may follow Escape.
    if (!leaving_) engine().LoadScene(kPlomvaleSceneName);
    leaving_ = true;
  }
  float shown_ = 0;
  bool leaving_ = false;
};

}  // namespace

std::string NotOfferedText(const std::string& game, const std::string& library) {
  return game + " is not offered in the browser yet: it needs " + library + ", which is not built for the web page yet.";
}

void RegisterSceneNotOffered(eng::Engine& engine, const std::string& name, const std::string& game,
                             const std::string& library) {
  engine.RegisterScene(name, [text = NotOfferedText(game, library)](eng::Engine& e) {
    eng::GameObject& go = e.CreateGameObject("NotOffered");
    go.AddComponent<NotOfferedNotice>().text = text;
  });
}

}  // namespace slots
