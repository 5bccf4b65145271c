#include "memory_game/load_level_button.hpp"

#include "platform/engine/engine.hpp"
#include "platform/engine/input.hpp"
#include "platform/engine/log.hpp"
#include "profile/handoff.hpp"

namespace slots::Memory {

void LoadLevelButton::Update() {
  // Update runs only while the button's object is shown, so the key is
  // offered exactly when the button is.
  if (input().GetKeyDown(eng::Key::Escape)) Back();
}

void LoadLevelButton::Back() {
  // A button without a scene name would leave the player in the game with
  // no way out; it goes to the slot, which credits the prize.
  std::string scene = LevelName.empty() ? DefData::mainScene : LevelName;
  if (!engine().HasScene(scene)) {
    log().Warning("LoadLevelButton: no scene \"" + scene + "\" in this game; back to \"" + DefData::mainScene + "\"");
    scene = DefData::mainScene;
  }
  engine().ExitScene(scene);
}

const eng::Operations* LoadLevelButton::operations() const {
  static const eng::Operations ops = eng::Operations().Add("Back", &LoadLevelButton::Back);
  return &ops;
}

}  // namespace slots::Memory
