/*
 * Draws the machine strip and opens the chosen scene. Awake builds the skin that OnGUI draws with,
 * and Start launches a routine that makes sure a profile object exists. OnGUI places every entry
 * on one long row and shifts that row by pageNumber, which the two arrow buttons change.
 */
#include "startup/lobby.hpp"

#include "platform/engine/numeric.hpp"
#include "platform/engine/settings.hpp"
#include "profile/find_profile.hpp"

namespace slots {

void Lobby::Awake() {
  menuSkin = eng::GuiSkin::Default();
  menuSkin.name = "LobbySkin";
  menuSkin.box.normal.background = "panel_generic";
  menuSkin.button.normal.background = "btn_generic";
  menuSkin.button.active.background = "btn_generic_down";
  menuSkin.button.hover.background = "btn_generic";
  menuSkin.button.fontSize = 28;
  menuSkin.button.fontStyle = eng::FontStyle::Bold;
  menuSkin.button.alignment = eng::TextAnchor::MiddleCenter;
  menuSkin.label.fontSize = 20;
  menuSkin.label.fontStyle = eng::FontStyle::Bold;
  menuSkin.label.alignment = eng::TextAnchor::MiddleCenter;
  menuSkin.label.normal.textColor = eng::Color::Yellow();
}

void Lobby::Start() { StartCoroutine(StartRoutine(), "Start"); }

eng::Routine Lobby::StartRoutine() {
  co_await eng::Wait(0.1);
  // Looked up after the wait, so a profile object that appears within the first 0.1 seconds is
  // used and no second one is made.
  if (!engine().Find(kProfileObjectName) && userData)
    FindOrCreateProfile(engine(), *userData, transform().position(), transform().rotation());
}

void Lobby::OnGUI() {
  eng::Gui& g = engine().gui();
  g.SetSkin(&menuSkin);
  const int screenWidth = engine().screen().width;
  const int level = settings().GetInt("Level", 0);
  if (!slotData.empty()) {
    const float W = buttonSize.x * 5 + 30;
    g.BeginGroup({static_cast<float>(screenWidth / 2) - W * 0.5f, 90, W, buttonSize.y + 10}, {}, &menuSkin.box);
    // One page is five button pitches. With buttons 100 wide, W is 530 and S is 525 per page, so
    // on page 1 entry 5 moves from x 530 to 5, where entry 0 stood.
    const float S = pageNumber * W - pageNumber * 5;
    for (size_t n = 0; n < slotData.size(); ++n) {
      const LevelInfo& e = slotData[n];
      // n still advances, so an entry without an icon leaves a gap in the strip.
      if (e.Icon.empty()) continue;
      const float i = static_cast<float>(n);
      const eng::Vec2 P{5 * i + i * buttonSize.x + 5, 5};
      const eng::Rect R{P.x - S, P.y, buttonSize.x, buttonSize.y};
      const bool comingSoon = e.Icon == kComingSoonIcon;
      // Button has to come first in the condition: it also draws the entry, and testing the level
      // before it would leave locked machines undrawn.
      if (g.Button(R, eng::GuiContent::Image(e.Icon)) && level >= e.levelToUnlock && !comingSoon) {
        if (engine().HasScene(e.sceneName))
          engine().ExitScene(e.sceneName);
        else
          log().Warning("Lobby: no scene \"" + e.sceneName + "\"");
      }
      if (level < e.levelToUnlock && !comingSoon) {
        g.DrawTexture({P.x - S + lockOffset.x, P.y + lockOffset.y, lockSize.x, lockSize.y}, lockTexture);
        if (g.PointerInside(R))
          g.Label({P.x - S, P.y, buttonSize.x, buttonSize.y * 0.5f}, "Level " + std::to_string(e.levelToUnlock));
      }
    }
    g.EndGroup();
  }
  if (g.Button({75, 90, 40, buttonSize.y + 10}, "<") && pageNumber > 0) pageNumber -= 1;
  if (g.Button({static_cast<float>(screenWidth) - 115, 90, 40, buttonSize.y + 10}, ">") && pageNumber < 4)
    pageNumber += 1;
  g.SetSkin(nullptr);
}

}  // namespace slots
