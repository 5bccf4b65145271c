// SDL's events as the engine reads them: events are pushed onto SDL's queue
// and the runner's frame polls them, so the letterbox, the frame boundaries
// and the filtering of SDL's synthetic events all take the game's own path.
#include <SDL.h>

#include <cstring>
#include <string>

#include "offscreen_fixture.hpp"
#include "platform/backend/sdl/sdl_input.hpp"
#include "platform/engine/behaviour.hpp"
#include "platform/engine/camera.hpp"
#include "platform/engine/gui.hpp"
#include "platform/engine/physics.hpp"

using namespace eng;

namespace {

struct PressCounter final : Behaviour {
  int downs = 0, ups = 0;
  void OnMouseDown() override { ++downs; }
  void OnMouseUp() override { ++ups; }
};

SDL_Event Blank(Uint32 type) {
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  e.type = type;
  return e;
}

SDL_Event MouseButton(Uint32 type, int x, int y, Uint32 which = 0, Uint8 button = SDL_BUTTON_LEFT) {
  SDL_Event e = Blank(type);
  e.button.which = which;
  e.button.button = button;
  e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = 1;
  e.button.x = x;
  e.button.y = y;
  return e;
}

SDL_Event MouseMotion(int x, int y, Uint32 which = 0) {
  SDL_Event e = Blank(SDL_MOUSEMOTION);
  e.motion.which = which;
  e.motion.x = x;
  e.motion.y = y;
  return e;
}

// Finger positions are fractions of the window.
SDL_Event Finger(Uint32 type, float nx, float ny, SDL_FingerID finger = 7, SDL_TouchID device = 1) {
  SDL_Event e = Blank(type);
  e.tfinger.touchId = device;
  e.tfinger.fingerId = finger;
  e.tfinger.x = nx;
  e.tfinger.y = ny;
  e.tfinger.pressure = 1;
  return e;
}

SDL_Event KeyEvent(Uint32 type, SDL_Keycode sym, Uint8 repeat = 0) {
  SDL_Event e = Blank(type);
  e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.key.repeat = repeat;
  e.key.keysym.sym = sym;
  e.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
  return e;
}

SDL_Event TextEvent(const char* utf8) {
  SDL_Event e = Blank(SDL_TEXTINPUT);
  std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
  return e;
}

class InputTranslation : public slots_test::OffscreenTest {
 protected:
  void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
  void Step() { runner->Frame(1.0f / 60.0f, false); }
  Input& in() { return engine->input(); }

  // The slot's camera and its spin button, with a counter of the presses it gets.
  PressCounter& AddSpinButton(Vec3 at = {1.5f, -3, 0}) {
    AddCamera(Color::Black(), "SlotCamera");
    auto& button = engine->CreateGameObject("Spin Button");
    button.transform().SetPosition(at);
    button.AddComponent<BoxCollider>();
    return button.AddComponent<PressCounter>();
  }
  Vec2 Projected(Vec3 world) {
    Vec3 p = engine->Find("SlotCamera")->GetComponent<Camera>()->WorldToScreenPoint(world);
    return {p.x, p.y};
  }
};

#define EXPECT_AT(actual, ex, ey)                \
  do {                                           \
    const ::eng::Vec2 p_ = (actual);             \
    EXPECT_NEAR(p_.x, (ex), 0.05) << "x";        \
    EXPECT_NEAR(p_.y, (ey), 0.05) << "y";        \
  } while (0)

TEST_F(InputTranslation, AClickLandsOnTheLogicalScreenThroughTheLetterbox) {
  struct Case {
    int windowW, windowH;
    int x, y;          // window pixels, top-left origin
    float sx, sy;      // engine screen point, bottom-left origin
    bool onScreen;
  };
  const Case cases[] = {
      {600, 1024, 0, 1, 0, 1023, true},          // the top-left of the window is the top of the screen
      {600, 1024, 150, 1000, 150, 24, true},
      {1200, 2048, 600, 1024, 300, 512, true},   // twice the size: half the pixels
      {800, 800, 265, 400, 128, 512, true},      // scale 0.78125, bars 165 pixels wide
      {800, 800, 50, 400, -147.2f, 512, false},  // in the left bar
      {800, 800, 790, 100, 800, 896, false},     // in the right bar
      {600, 2048, 300, 1536, 300, 0, true},      // bars 512 pixels tall above and below
      {600, 2048, 300, 100, 300, 1436, false},   // in the top bar
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.windowW) + "x" + std::to_string(c.windowH) + " at " + std::to_string(c.x) + "," +
                 std::to_string(c.y));
    Open(c.windowW, c.windowH);
    Push(MouseButton(SDL_MOUSEBUTTONDOWN, c.x, c.y));
    Step();
    EXPECT_TRUE(in().GetMouseButtonDown());
    EXPECT_AT(in().mousePosition(), c.sx, c.sy);
    const Vec2 p = in().mousePosition();
    EXPECT_EQ((Rect{0, 0, 600, 1024}.Contains(p)), c.onScreen);
    Push(MouseButton(SDL_MOUSEBUTTONUP, c.x, c.y));
    Step();
    EXPECT_TRUE(in().GetMouseButtonUp());
  }
}

TEST_F(InputTranslation, PressHoldAndReleaseSpreadOverFrames) {
  struct Expect {
    bool down, held, up;
    float x, y;
  };
  auto check = [&](const char* when, Expect e) {
    SCOPED_TRACE(when);
    EXPECT_EQ(in().GetMouseButtonDown(), e.down);
    EXPECT_EQ(in().GetMouseButton(), e.held);
    EXPECT_EQ(in().GetMouseButtonUp(), e.up);
    EXPECT_AT(in().mousePosition(), e.x, e.y);
  };
  Push(MouseButton(SDL_MOUSEBUTTONDOWN, 100, 200));
  Step();
  check("pressed", {true, true, false, 100, 824});
  Step();
  check("held still", {false, true, false, 100, 824});
  Push(MouseMotion(140, 260));
  Step();
  check("dragged", {false, true, false, 140, 764});
  Push(MouseButton(SDL_MOUSEBUTTONUP, 140, 260));
  Step();
  check("released", {false, false, true, 140, 764});
  Step();
  check("idle", {false, false, false, 140, 764});

  // A click quicker than a frame is still a press, then a release.
  Push(MouseButton(SDL_MOUSEBUTTONDOWN, 300, 24));
  Push(MouseButton(SDL_MOUSEBUTTONUP, 300, 24));
  Step();
  check("quick click pressed", {true, true, false, 300, 1000});
  Step();
  check("quick click released", {false, false, true, 300, 1000});

  // The right button is not the pointer.
  Push(MouseButton(SDL_MOUSEBUTTONDOWN, 10, 10, 0, SDL_BUTTON_RIGHT));
  Step();
  check("right button", {false, false, false, 300, 1000});
  Push(MouseButton(SDL_MOUSEBUTTONUP, 10, 10, 0, SDL_BUTTON_RIGHT));
  Step();
}

TEST_F(InputTranslation, AFingerIsATouchWithPhasesAtItsLetterboxedPoint) {
  Open(800, 800);
  // (0.33125, 0.5) of an 800 × 800 window is pixel (265, 400): logical (128, 512).
  Push(Finger(SDL_FINGERDOWN, 0.33125f, 0.5f));
  Step();
  ASSERT_EQ(in().touchCount(), 1);
  EXPECT_EQ(in().GetTouch(0).phase, TouchPhase::Began);
  EXPECT_AT(in().GetTouch(0).position, 128, 512);
  const int id = in().GetTouch(0).fingerId;

  Step();
  ASSERT_EQ(in().touchCount(), 1);
  EXPECT_EQ(in().GetTouch(0).phase, TouchPhase::Stationary);

  // 0.125 of the height is 100 window pixels: 128 logical, upwards on the engine's screen.
  Push(Finger(SDL_FINGERMOTION, 0.33125f, 0.375f));
  Step();
  ASSERT_EQ(in().touchCount(), 1);
  EXPECT_EQ(in().GetTouch(0).phase, TouchPhase::Moved);
  EXPECT_AT(in().GetTouch(0).position, 128, 640);
  EXPECT_AT(in().GetTouch(0).deltaPosition, 0, 128);

  Push(Finger(SDL_FINGERUP, 0.33125f, 0.375f));
  Step();
  ASSERT_EQ(in().touchCount(), 1);
  EXPECT_EQ(in().GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_EQ(in().GetTouch(0).fingerId, id);
  Step();
  EXPECT_EQ(in().touchCount(), 0);

  // A tap within one frame: Began, then Ended on the next.
  Push(Finger(SDL_FINGERDOWN, 0.5f, 0.5f));
  Push(Finger(SDL_FINGERUP, 0.5f, 0.5f));
  Step();
  ASSERT_EQ(in().touchCount(), 1);
  EXPECT_EQ(in().GetTouch(0).phase, TouchPhase::Began);
  Step();
  ASSERT_EQ(in().touchCount(), 1);
  EXPECT_EQ(in().GetTouch(0).phase, TouchPhase::Ended);

  // Two fingers at once are two touches with their own ids.
  Step();
  Push(Finger(SDL_FINGERDOWN, 0.4f, 0.5f, 11));
  Push(Finger(SDL_FINGERDOWN, 0.6f, 0.5f, 12));
  Step();
  ASSERT_EQ(in().touchCount(), 2);
  EXPECT_NE(in().GetTouch(0).fingerId, in().GetTouch(1).fingerId);
  Push(Finger(SDL_FINGERUP, 0.4f, 0.5f, 11));
  Push(Finger(SDL_FINGERUP, 0.6f, 0.5f, 12));
  Step();
  Step();
  EXPECT_EQ(in().touchCount(), 0);
}

// SDL may report a tap twice: as the finger and as a mouse click made from it
// (or a click twice: as the click and as a touch made from it). Each tap must
// press once, and only when the game asks touches to press.
TEST_F(InputTranslation, SdlsSyntheticEventsDoNotDoubleAPress) {
  auto& button = AddSpinButton();
  Step();
  const Vec2 at = Projected({1.5f, -3, 0});
  const int wx = static_cast<int>(at.x), wy = static_cast<int>(1024 - at.y);
  const float nx = at.x / 600, ny = (1024 - at.y) / 1024;

  // The synthetic click trails the finger by a frame, as it may when the two straddle a frame.
  auto tapWithSyntheticClick = [&] {
    int downFrames = 0;
    Push(Finger(SDL_FINGERDOWN, nx, ny));
    Step();
    downFrames += in().GetMouseButtonDown();
    Push(MouseMotion(wx, wy, SDL_TOUCH_MOUSEID));
    Push(MouseButton(SDL_MOUSEBUTTONDOWN, wx, wy, SDL_TOUCH_MOUSEID));
    Push(Finger(SDL_FINGERUP, nx, ny));
    Step();
    downFrames += in().GetMouseButtonDown();
    Push(MouseButton(SDL_MOUSEBUTTONUP, wx, wy, SDL_TOUCH_MOUSEID));
    Step();
    downFrames += in().GetMouseButtonDown();
    Step();
    return downFrames;
  };

  in().simulateMouseWithTouches = false;
  EXPECT_EQ(tapWithSyntheticClick(), 0) << "touches press only when the game asks";
  EXPECT_EQ(button.downs, 0);

  in().simulateMouseWithTouches = true;
  EXPECT_EQ(tapWithSyntheticClick(), 1);
  EXPECT_EQ(button.downs, 1);
  EXPECT_EQ(button.ups, 1);

  // A real click with a touch made from it: one press, no touch.
  int touchesSeen = 0;
  Push(MouseButton(SDL_MOUSEBUTTONDOWN, wx, wy));
  Push(Finger(SDL_FINGERDOWN, nx, ny, 0, SDL_MOUSE_TOUCHID));
  Step();
  touchesSeen += in().touchCount();
  Push(MouseButton(SDL_MOUSEBUTTONUP, wx, wy));
  Push(Finger(SDL_FINGERUP, nx, ny, 0, SDL_MOUSE_TOUCHID));
  Step();
  touchesSeen += in().touchCount();
  Step();
  EXPECT_EQ(touchesSeen, 0);
  EXPECT_EQ(button.downs, 2);
  EXPECT_EQ(button.ups, 2);
}

TEST_F(InputTranslation, KeysPressThenReleaseTheEngineKeys) {
  struct Case {
    SDL_Keycode sym;
    Key key;
  };
  const Case cases[] = {
      {SDLK_ESCAPE, Key::Escape},  {SDLK_AC_BACK, Key::Escape},        // the back key
      {SDLK_RETURN, Key::Return},  {SDLK_KP_ENTER, Key::Return},
      {SDLK_BACKSPACE, Key::Backspace},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(SDL_GetKeyName(c.sym));
    Push(KeyEvent(SDL_KEYDOWN, c.sym));
    Step();
    EXPECT_TRUE(in().GetKeyDown(c.key));
    EXPECT_TRUE(in().GetKey(c.key));
    Step();
    EXPECT_FALSE(in().GetKeyDown(c.key));
    EXPECT_TRUE(in().GetKey(c.key));
    Push(KeyEvent(SDL_KEYUP, c.sym));
    Step();
    EXPECT_TRUE(in().GetKeyUp(c.key));
    EXPECT_FALSE(in().GetKey(c.key));

    // Pressed and released between two frames: down on one, up on the next.
    Push(KeyEvent(SDL_KEYDOWN, c.sym));
    Push(KeyEvent(SDL_KEYUP, c.sym));
    Step();
    EXPECT_TRUE(in().GetKeyDown(c.key));
    EXPECT_FALSE(in().GetKeyUp(c.key));
    Step();
    EXPECT_FALSE(in().GetKeyDown(c.key));
    EXPECT_TRUE(in().GetKeyUp(c.key));
    Step();
  }

  // Holding the back key does not go back again and again.
  Push(KeyEvent(SDL_KEYDOWN, SDLK_ESCAPE));
  Step();
  Push(KeyEvent(SDL_KEYDOWN, SDLK_ESCAPE, 1));
  Step();
  EXPECT_FALSE(in().GetKeyDown(Key::Escape));
  EXPECT_TRUE(in().GetKey(Key::Escape));
  Push(KeyEvent(SDL_KEYUP, SDLK_ESCAPE));
  Step();
}

TEST_F(InputTranslation, SpaceTapsTheSpinButtonWhereItShows) {
  Open(800, 800);  // the tap is in screen points, whatever the window
  auto& button = AddSpinButton();
  Step();
  const Vec2 at = Projected({1.5f, -3, 0});

  // A key press also types its text; the spin key's must not reach the game as typing.
  Push(KeyEvent(SDL_KEYDOWN, SDLK_SPACE));
  Push(TextEvent(" "));
  Step();
  EXPECT_TRUE(in().GetMouseButtonDown());
  EXPECT_AT(in().mousePosition(), at.x, at.y);
  EXPECT_EQ(in().inputString(), "");
  EXPECT_EQ(button.downs, 1);
  Push(KeyEvent(SDL_KEYDOWN, SDLK_SPACE, 1));  // held: no second spin
  Step();
  EXPECT_TRUE(in().GetMouseButtonUp());
  Push(KeyEvent(SDL_KEYUP, SDLK_SPACE));
  Step();
  Step();
  EXPECT_EQ(button.downs, 1);
  EXPECT_EQ(button.ups, 1);

  // Nothing to press: Space does nothing at all.
  button.gameObject().SetActive(false);
  Push(KeyEvent(SDL_KEYDOWN, SDLK_SPACE));
  Step();
  EXPECT_FALSE(in().GetMouseButtonDown());
  Push(KeyEvent(SDL_KEYUP, SDLK_SPACE));
  Step();
}

// Typing into a GUI text field: text events, Space as a character while the
// field has the focus, Backspace that keeps deleting while held, Return ends it.
TEST_F(InputTranslation, TypingGoesToAFocusedTextField) {
  struct Field final : Behaviour {
    std::string text;
    void OnGUI() override { engine().gui().TextField({100, 100, 400, 40}, text); }
  };
  auto& field = engine->CreateGameObject("Name").AddComponent<Field>();
  auto& button = AddSpinButton();
  Step();

  Push(TextEvent("ignored"));  // no field has the focus yet
  Step();
  EXPECT_EQ(field.text, "");
  Push(MouseButton(SDL_MOUSEBUTTONDOWN, 300, 120));
  Push(MouseButton(SDL_MOUSEBUTTONUP, 300, 120));
  Step();
  Step();
  ASSERT_TRUE(engine->gui().hasFocus());

  Push(TextEvent("Ab"));
  Push(KeyEvent(SDL_KEYDOWN, SDLK_SPACE));
  Push(TextEvent(" "));
  Push(KeyEvent(SDL_KEYUP, SDLK_SPACE));
  Push(TextEvent("\xc3\xa7"));  // ç
  Step();
  EXPECT_EQ(in().inputString(), "Ab \xc3\xa7");
  EXPECT_EQ(field.text, "Ab \xc3\xa7");
  Step();
  EXPECT_EQ(in().inputString(), "");
  EXPECT_EQ(button.downs, 0) << "Space typed a space, it did not spin";

  Push(KeyEvent(SDL_KEYDOWN, SDLK_BACKSPACE));
  Step();
  Push(KeyEvent(SDL_KEYDOWN, SDLK_BACKSPACE, 1));
  Step();
  Push(KeyEvent(SDL_KEYDOWN, SDLK_BACKSPACE, 1));
  Step();
  EXPECT_EQ(field.text, "A") << "each repeat of a held Backspace deletes one more character";
  Push(KeyEvent(SDL_KEYUP, SDLK_BACKSPACE));
  Step();
  EXPECT_FALSE(in().GetKey(Key::Backspace));

  Push(KeyEvent(SDL_KEYDOWN, SDLK_RETURN));
  Push(KeyEvent(SDL_KEYUP, SDLK_RETURN));
  Step();
  Step();
  EXPECT_FALSE(engine->gui().hasFocus());
  Push(KeyEvent(SDL_KEYDOWN, SDLK_SPACE));
  Push(TextEvent(" "));
  Step();
  EXPECT_EQ(button.downs, 1) << "with the field done, Space spins again";
  EXPECT_EQ(field.text, "A");
}

// On a high-density display window points and output pixels differ; fingers
// come as fractions of the window and need no such scale.
TEST(SdlInput, MapsWindowPointsThroughThePointScale) {
  Engine e;
  sdl::SdlInput input;
  input.SetPointScale(2, 2);
  const sdl::Letterbox box = sdl::ComputeLetterbox(1200, 2048, 600, 1024);
  input.BeginFrame();
  EXPECT_TRUE(input.Handle(MouseButton(SDL_MOUSEBUTTONDOWN, 150, 256), e, box));
  EXPECT_TRUE(input.Handle(Finger(SDL_FINGERDOWN, 0.25f, 0.25f), e, box));
  e.Step(1.0f / 60);
  EXPECT_AT(e.input().mousePosition(), 150, 768);
  ASSERT_EQ(e.input().touchCount(), 1);
  EXPECT_AT(e.input().GetTouch(0).position, 150, 768);
}

}  // namespace
