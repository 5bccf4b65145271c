// A scene a build leaves out keeps its name: a trip there says what is
// missing and why, and always leads back to the slot (the back key, the
// button, or by itself so autoplay never stops there).
#include <gtest/gtest.h>

#include <string>

#include "app/not_offered_scene.hpp"
#include "platform/backend/headless/headless_runner.hpp"
#include "platform/engine/gui.hpp"
#include "slot_engine/plomvale_scene.hpp"

namespace slots {
namespace {

struct LeftOut {
  eng::Engine engine;
  eng::HeadlessRunner runner{engine};
  LeftOut() {
    engine.RegisterScene(kPlomvaleSceneName, [](eng::Engine&) {});
    RegisterSceneNotOffered(engine, "demo", "The wheel of fortune", "Box2D");
    engine.LoadSceneNow("demo");
    runner.RunFrames(2);
  }
};

TEST(NotOfferedScene, SaysWhichGameAndWhichLibrary) {
  LeftOut l;
  EXPECT_EQ(l.engine.activeScene(), "demo");
  const eng::GuiDrawCommand* note = l.engine.gui().drawList().FindText(NotOfferedText("The wheel of fortune", "Box2D"));
  ASSERT_NE(note, nullptr);
  EXPECT_NE(note->text.find("Box2D"), std::string::npos);
  EXPECT_NE(l.engine.gui().drawList().FindText("Back to the slot"), nullptr);
}

TEST(NotOfferedScene, EveryWayLeadsBackToTheSlot) {
  {
    LeftOut l;
    l.engine.input().InjectKey(eng::Key::Escape);
    l.runner.RunFrames(3);
    EXPECT_EQ(l.engine.activeScene(), kPlomvaleSceneName);
  }
  {
    LeftOut l;
    const eng::GuiDrawCommand* button = l.engine.gui().drawList().FindText("Back to the slot");
    ASSERT_NE(button, nullptr);
    const eng::Rect r = button->rect;
    // GUI points are top-left; a tap is a screen point (bottom-left).
    l.engine.input().InjectTap({r.x + r.width / 2, static_cast<float>(l.engine.screen().height) - (r.y + r.height / 2)});
    l.runner.RunFrames(3);
    EXPECT_EQ(l.engine.activeScene(), kPlomvaleSceneName);
  }
  {
    LeftOut l;
    l.runner.RunSeconds(7);
    EXPECT_EQ(l.engine.activeScene(), "demo");
    l.runner.RunSeconds(1.5);
    EXPECT_EQ(l.engine.activeScene(), kPlomvaleSceneName);
  }
}

}  // namespace
}  // namespace slots
