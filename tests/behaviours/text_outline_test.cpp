// TextOutline: copies around the label, behind it, showing what it shows in
// the very frame it changes.
#include <cmath>

#include "behaviour_fixture.hpp"
#include "platform/engine/animation.hpp"
#include "platform/engine/behaviours/text_outline.hpp"
#include "platform/engine/rich_text.hpp"

using namespace eng;

namespace {

struct Outline : slots_test::BehaviourTest {
  // Position and scale are deliberately not the defaults, so a copy placed or sized in the wrong
  // space would show. The order of 5 leaves room for the copies at 4.
  GameObject& Label(const std::string& text) {
    auto& go = e.CreateGameObject("WinLabel");
    go.transform().SetPosition({2, 1, 0});
    go.transform().SetLocalScale({2, 2, 1});
    auto& l = go.AddComponent<TextLabel>();
    l.text = text;
    l.fontSize = 40;
    l.color = {1, 0.9f, 0.2f, 1};
    l.anchor = TextAnchor::MiddleCenter;
    l.sortingLayer = "Banners";
    l.sortingOrder = 5;
    return go;
  }
};

// Counts up the label's text in a routine: after Update, like the game's win counters.
struct CountUp final : Behaviour {
  int value = 0;
  // The routine starts with the behaviour and has no end of its own.
  void Start() override { StartCoroutine(Count()); }
  Routine Count() {
    for (;;) {
      // Hands control back until the next frame; without it the loop would spin forever. It comes
      // before the change, so the text stays as it was until the routine is first resumed.
      co_await NextFrame();
      gameObject().GetComponent<TextLabel>()->text = std::to_string(++value);
    }
  }
};

}  // namespace

TEST_F(Outline, CopiesSitAroundAndBehindTheLabelAndMatchIt) {
  // Both settings run on a label of their own, destroyed at the end of the pass, so no copies
  // carry over.
  for (bool diagonals : {true, false}) {
    SCOPED_TRACE(diagonals ? "eight" : "four");
    GameObject& go = Label("BIG WIN");
    auto& o = go.AddComponent<TextOutline>();
    o.color = {0, 0, 0, 0.5f};
    o.width = 0.1f;
    o.diagonals = diagonals;
    Frames(1);
    const TextLabel& label = *go.GetComponent<TextLabel>();
    std::vector<TextLabel*> copies = o.copies();
    ASSERT_EQ(copies.size(), diagonals ? 8u : 4u);
    // The label had no children before, so an equal count means the outline made nothing besides
    // its copies.
    ASSERT_EQ(go.transform().childCount(), copies.size());
    int corners = 0;
    for (TextLabel* c : copies) {
      const Transform& t = c->transform();
      EXPECT_EQ(t.parent(), &go.transform());
      EXPECT_EQ(c->gameObject().name, "Outline");
      Vec3 p = t.localPosition();
      // Measured in the label's local space. A corner copy sits about 0.071 along both x and y,
      // since 0.1 divided by the square root of 2 is 0.0707, and a side copy 0.1 along one axis.
      // With the label's scale of 2, either is 0.2 away in the world.
      EXPECT_NEAR(std::hypot(p.x, p.y), 0.1f, 1e-5f);  // every copy at the outline's width
      EXPECT_NEAR(p.z, o.depth, 1e-6f);                // behind: cameras look along +z
      // A corner is a copy moved on both axes. Eight copies must hold four of them, and four
      // copies none.
      if (std::fabs(p.x) > 1e-4f && std::fabs(p.y) > 1e-4f) ++corners;
      EXPECT_EQ(c->text, label.text);
      // The label is opaque here, so the outline's alpha arrives unchanged; the fading test covers
      // the product of the two.
      EXPECT_EQ(c->color, (Color{0, 0, 0, 0.5f}));
      EXPECT_EQ(c->fontSize, label.fontSize);
      EXPECT_EQ(c->anchor, label.anchor);
      EXPECT_EQ(c->sortingLayer, "Banners");
      // One below the label's 5, so the copies are drawn before it within the same layer.
      EXPECT_EQ(c->sortingOrder, 4);
      // Same size in the world as the label: the copies scale with it.
      Bounds a = c->bounds(), b = label.bounds();
      EXPECT_NEAR(a.extents.x, b.extents.x, 1e-4f);
      EXPECT_NEAR(a.extents.y, b.extents.y, 1e-4f);
    }
    EXPECT_EQ(corners, diagonals ? 4 : 0);
    e.DestroyImmediate(&go);
  }
}

TEST_F(Outline, FollowsTextChangedInARoutineWithinTheSameFrame) {
  GameObject& go = Label("0");
  auto& o = go.AddComponent<TextOutline>();
  auto& count = go.AddComponent<CountUp>();
  for (int i = 0; i < 20; ++i) {
    Frames(1);
    // Checked after each frame, not just at the end: a copy made before the routine ran would lag
    // one number behind.
    for (TextLabel* c : o.copies()) ASSERT_EQ(c->text, std::to_string(count.value)) << "frame " << i;
  }
  // Keeps the test honest. Had the routine not run, label and count would both stay at 0 and the
  // loop above would still pass.
  EXPECT_GT(count.value, 10);
}

TEST_F(Outline, CopiesKeepTheShapeMarkupButNotTheColours) {
  struct Case {
    const char* text;
    const char* outline;
  };
  // Tags that change the shape, such as size, b and i, must stay or the copies would no longer fit
  // the label. Colour tags go, since the outline has a colour of its own. An unknown colour name
  // makes the tag plain text, so it has to stay as well.
  const Case cases[] = {
      {"<color=yellow>X5</color>-5000", "X5-5000"},
      {"3\n<size=5>\n<color=white>300</color></size>", "3\n<size=5>\n300</size>"},
      {"<b>FREE</b> <i><color=#ff0000>SPINS</color></i>", "<b>FREE</b> <i>SPINS</i>"},
      {"<color=nosuch>a</color> < b", "<color=nosuch>a</color> < b"},  // shown literally by both
      {"", ""},
  };
  GameObject& go = Label("");
  go.AddComponent<TextOutline>();
  TextLabel& label = *go.GetComponent<TextLabel>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    label.text = c.text;
    EXPECT_EQ(TextOutline::OutlineText(label), c.outline);
    // With the tags gone, outline and label must show the same characters; the sizes checked below
    // then confirm the same layout.
    EXPECT_EQ(StripTags(c.outline), label.displayText());
    Frames(1);
    const TextLabel& copy = *go.GetComponent<TextOutline>()->copies().front();
    EXPECT_NEAR(copy.EstimatedSize().x, label.EstimatedSize().x, 1e-4f);
    EXPECT_NEAR(copy.EstimatedSize().y, label.EstimatedSize().y, 1e-4f);
  }
  label.richText = false;  // markup is text then, for the copies too
  label.text = "<color=red>7</color>";
  EXPECT_EQ(TextOutline::OutlineText(label), label.text);
}

TEST_F(Outline, FadesHidesAndGoesWithTheLabel) {
  GameObject& go = Label("LEVEL UP");
  auto& o = go.AddComponent<TextOutline>();
  o.color = {0, 0, 0, 0.8f};
  // The label fades out over a second.
  auto& anim = go.AddComponent<Animation>();
  AnimationClip fade;
  fade.name = "fade";
  // Alpha falls from 1 to 0 over one second, so 30 frames at 60 a second bring it to about 0.5.
  fade.alpha = AnimationCurve::Linear(0, 1, 1, 0);
  anim.AddClip(fade);
  Frames(30);
  const TextLabel& label = *go.GetComponent<TextLabel>();
  ASSERT_LT(label.color.a, 0.6f);
  ASSERT_GT(label.color.a, 0.4f);
  // Outline alpha times label alpha: about 0.8 * 0.5 = 0.4. One frame of fading moves that by
  // about 0.013, within the tolerance.
  for (TextLabel* c : o.copies()) EXPECT_NEAR(c->color.a, 0.8f * label.color.a, 0.02f);
  // Disabled, the copies hide; enabled, they show again.
  o.SetEnabled(false);
  // No frame is run in between, so SetEnabled itself must hide the copies.
  for (TextLabel* c : o.copies()) EXPECT_FALSE(c->gameObject().activeSelf());
  o.SetEnabled(true);
  for (TextLabel* c : o.copies()) EXPECT_TRUE(c->gameObject().activeSelf());
  // A copy the game destroyed comes back; removing the outline takes them all.
  e.DestroyImmediate(&o.copies().front()->gameObject());
  Frames(1);
  EXPECT_EQ(o.copies().size(), 8u);
  e.Destroy(&o);
  // Destroy, unlike DestroyImmediate, is given a frame to take effect before the children are
  // counted.
  Frames(1);
  EXPECT_EQ(go.transform().childCount(), 0u);
  EXPECT_NE(go.GetComponent<TextLabel>(), nullptr);
}

TEST_F(Outline, WithoutALabelItWarnsOnceButALabelAddedAfterItIsOutlined) {
  e.CreateGameObject("empty").AddComponent<TextOutline>();
  auto& late = e.CreateGameObject("late");
  auto& o = late.AddComponent<TextOutline>();  // wakes at once, before its label is there
  late.AddComponent<TextLabel>().text = "7";
  // Five frames, so a warning repeated each frame would show up in the exact comparison of the
  // log. The late label must be picked up without any warning.
  Frames(5);
  EXPECT_EQ(o.copies().size(), 8u);
  EXPECT_EQ(log.lines(), std::vector<std::string>{"warning: TextOutline on 'empty' has no label to outline"});
}
