/*
 * Runs one dice throw per visit and carries its result back to the slot. Start empties the shared
 * dice lists and strengthens gravity; UpdateRoll then waits each frame for a press inside the play
 * area, throws, and stores the sum once Dice::rolling has dropped. OnGUI follows the same two
 * flags to show either the prompt or the score. Dice::rolling is lowered by Dice's own Update, so
 * this controller only watches it. Back stores the sum again, restores gravity and leaves the
 * scene.
 */
#include "dice/app_demo.hpp"

#include "dice/dice.hpp"
#include "platform/engine/audio.hpp"
#include "platform/engine/camera.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/input.hpp"
#include "platform/engine/ui_components.hpp"
#include "platform/physics3d/physics3d.hpp"
#include "profile/handoff_trip.hpp"

namespace slots {

namespace {

// Gravity belongs to the physics world held by the engine's services; if there is no such world,
// the call does nothing.
void SetGravity(eng::Engine& e, eng::Vec3 g) {
  if (auto* world = e.services().Find<eng::Physics3DWorld>()) world->SetGravity(g);
}

}  // namespace

void AppDemo::Start() {
  // The shared lists still hold the dice of an earlier visit: this visit starts with none.
  Dice::ForgetEarlierRolls();
  const eng::Screen& screen = engine().screen();
  // Leaves a margin of 30 pixels on all four sides, which is why 60 comes off each dimension: a
  // 480 by 800 screen accepts x from 30 to 450 and y from 30 to 770.
  GameAreaRect = {30, 30, static_cast<float>(screen.width) - 60, static_cast<float>(screen.height) - 60};
  SetGravity(engine(), {0, -60, 0});
  Cameraa = Find("camera");
  if (eng::GameObject* cam = Cameraa.get())
    if (auto* c = cam->GetComponent<eng::Camera>()) c->SetAspect(0.5859375f);
  // The throw is a pointer press on the table: a phone's finger must press
  // too, here as in the slot, whichever scene ran before (the page can open
  // this one first).
  input().simulateMouseWithTouches = true;
}

void AppDemo::UpdateRoll() {
  // The dice have settled: their sum is the visit's result, stored before it is shown.
  if (canPlayWinAudio && !Dice::rolling) {
    MemoryScore::coins = static_cast<double>(Dice::Value(""));
    KeepTripResult(engine());
  }
  if (canPlayWinAudio && !Dice::rolling && WinAudio) {
    canPlayWinAudio = false;
    WinAudio->Play();
    if (eng::GameObject* hint = TapHereText.get()) hint->SetActive(false);
  }
  if (!diceRolledFlag) {
    spawnPoint = Find("spawnPoint");
    if (input().GetMouseButtonDown(0)) {
      // The position is read before the area test, so a press outside the area hides the tap hint
      // too.
      const eng::Vec2 at = GuiMousePosition();
      if (PointInRect(at, GameAreaRect) && !Dice::rolling) {
        diceRolledFlag = true;
        // The settled checks above cannot fire early on this flag, since Roll raises Dice::rolling
        // before this frame's work ends.
        canPlayWinAudio = true;
        // Clear has to come before Roll: it destroys all listed dice and lowers the rolling flag,
        // so the reverse order would wipe out the new throw.
        Dice::Clear();
        const eng::Vec3 from = spawnPoint ? spawnPoint->transform().position() : eng::Vec3{};
        Dice::Roll(engine(), "2d6", DieType, from, Force());
        if (RollAudio) RollAudio->Play();
      }
    }
  }
  // The back key leaves only while no dice roll (the back control always does).
  if (input().GetKeyDown(eng::Key::Escape) && !Dice::rolling) Back();
}

// The direction comes from the spawn position plus a random offset, and the negative factor
// reverses it, so moving the spawn point also turns the throw. With the spawn at the origin and
// all three draws 0.5, target is (0, 24.75, -10) and the factor is -125, giving about (0, -116,
// 47): downwards and towards positive z.
eng::Vec3 AppDemo::Force() {
  const eng::Vec3 p = spawnPoint ? spawnPoint->transform().position() : eng::Vec3{};
  eng::Random& r = random();
  const float a = r.Value(), b = r.Value(), c = r.Value();
  const eng::Vec3 target = p + eng::Vec3{0, 48 * a + 0.75f, -8 * b - 6};
  return target.Normalized() * (-70 * c - 90);
}

eng::Vec2 AppDemo::GuiMousePosition() {
  if (eng::GameObject* hint = TapHereText.get()) hint->SetActive(false);
  const eng::Vec2 p = input().mousePosition();
  const eng::Camera* cam = engine().mainCamera();
  if (!cam) return {p.x, static_cast<float>(engine().screen().height) - p.y};
  // The pointer becomes a fraction of the camera's rectangle and y is flipped. With a rectangle at
  // (100, 0) sized 600 by 1024, the pointer (400, 256) gives fractions 0.5 and 0.25, hence (300,
  // 768) if the camera's pixel size is the same. A zero width or height yields 0 instead of a
  // division.
  const eng::Rect px = cam->pixelRect();
  const float vx = px.width > 0 ? (p.x - px.x) / px.width : 0;
  const float vy = px.height > 0 ? (p.y - px.y) / px.height : 0;
  return {vx * static_cast<float>(cam->pixelWidth()), (1 - vy) * static_cast<float>(cam->pixelHeight())};
}

bool AppDemo::PointInRect(eng::Vec2 p, eng::Rect r) {
  return p.x >= r.x && p.x <= r.x + r.width && p.y >= r.y && p.y <= r.y + r.height;
}

void AppDemo::OnGUI() {
  eng::Gui& gui = engine().gui();
  const eng::Screen& screen = engine().screen();
  gui.SetScaleMatrix({static_cast<float>(screen.width) / native_width, static_cast<float>(screen.height) / native_height});
  if (!Dice::rolling && !diceRolledFlag) {
    if (const eng::GuiStyle* style = guiSkin.FindStyle("startBtn")) {
      const float h = style->fixedHeight;
      // An eighth of the canvas stays free on each side: at 480 wide the box starts at 60 and is
      // 360 wide.
      const float w = native_width - native_width / 8 * 2;
      gui.Box({native_width / 8, native_height / 2 - h / 2, w, h}, {}, style);
    }
  }
  if (diceRolledFlag && !Dice::rolling) {
    if (scoreText) scoreText->text = std::to_string(Dice::Value(""));
    if (eng::GameObject* end = endText.get()) end->SetActive(true);
    if (eng::GameObject* start = startText.get()) start->SetActive(false);
  }
}

void AppDemo::Back() {
  // Leaving without a throw hands over 0, because Start emptied the list that Value sums.
  MemoryScore::coins = static_cast<double>(Dice::Value(""));
  KeepTripResult(engine());
  SetGravity(engine(), {0, -9.81f, 0});
  engine().ExitScene(DefData::mainScene);
}

const eng::Operations* AppDemo::operations() const {
  static const eng::Operations ops = eng::Operations().Add("Back", &AppDemo::Back);
  return &ops;
}

}  // namespace slots
