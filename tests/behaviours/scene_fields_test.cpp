// The small behaviours in a scene file: every field read into place,
// references resolved, bad values named by file and field, and the scene
// written back the way it was read.
#include <nlohmann/json.hpp>

#include "behaviour_fixture.hpp"
#include "platform/engine/animation.hpp"
#include "platform/engine/audio.hpp"
#include "platform/engine/behaviours/click_sound.hpp"
#include "platform/engine/behaviours/destroy_after.hpp"
#include "platform/engine/behaviours/destroy_when_particles_end.hpp"
#include "platform/engine/behaviours/fixed_sorting_order.hpp"
#include "platform/engine/behaviours/flicker_light.hpp"
#include "platform/engine/behaviours/hide_on_animation_end.hpp"
#include "platform/engine/behaviours/ortho_transparency_sort.hpp"
#include "platform/engine/behaviours/pickup_trigger.hpp"
#include "platform/engine/behaviours/random_color.hpp"
#include "platform/engine/behaviours/random_material.hpp"
#include "platform/engine/behaviours/random_texture.hpp"
#include "platform/engine/behaviours/text_outline.hpp"
#include "platform/engine/json_content.hpp"
#include "platform/engine/render_components.hpp"
#include "platform/engine/scene_file.hpp"

using namespace eng;
using nlohmann::json;

namespace {

// A small scene with one of each behaviour, its fields away from their defaults.
json Doc() {
  // Parsed anew at each call, so a test can edit its copy freely. The bad-value cases reach in by
  // position, so objects and components must keep their order: Camera is 0, Lamp 1, Crate 2, Spark
  // 3, Coin 6. References are written as object names and must match the names given here.
  return json::parse(R"({"objects": [
    {"name": "Camera", "components": [{"component": "Camera", "orthographic": false},
                                      {"component": "OrthoTransparencySort"}]},
    {"name": "Lamp", "components": [{"component": "Light", "intensity": 2},
                                    {"component": "FlickerLight", "light": "Lamp", "period": 0.25}]},
    {"name": "Crate", "components": [
      {"component": "SpriteRenderer", "sprite": "crate"},
      {"component": "RandomMaterial", "materials": [{"name": "wood"}, {"name": "stone"}]},
      {"component": "RandomTexture", "textures": [{"name": "crate_a"}, {"name": "crate_b"}]},
      {"component": "RandomColor", "min": [0.5, 0.5, 0.5, 1], "max": [1, 1, 1, 1]},
      {"component": "FixedSortingOrder", "sortingOrder": 7, "sortingLayer": "Props", "includeChildren": true}]},
    {"name": "Spark", "components": [{"component": "DestroyAfter", "delay": 2.5},
                                     {"component": "DestroyWhenParticlesEnd", "includeChildren": false}]},
    {"name": "Title", "components": [{"component": "TextLabel", "text": "BIG WIN"},
                                     {"component": "TextOutline", "color": [0, 0, 0.2, 1], "width": 0.08,
                                      "depth": 0.02, "diagonals": false}]},
    {"name": "Sounds", "components": [{"component": "AudioSource", "playOnAwake": false}]},
    {"name": "Coin", "components": [
      {"component": "BoxCollider2D", "isTrigger": true},
      {"component": "PickupTrigger", "pickerTag": "Hero", "sound": "Sounds", "message": "AddCoin",
       "receiver": "Sounds", "hideOnPickup": false}]},
    {"name": "Spin", "components": [{"component": "ClickSound", "source": "Sounds",
                                     "clip": {"name": "click", "length": 0.1}}]},
    {"name": "Banner", "components": [{"component": "HideOnAnimationEnd", "clip": "show"}]}
  ]})");
}

// Works in two steps: parsing checks the document and yields a plan, and building makes the
// objects from it. A ContentError from the first step leaves before the second begins.
void Build(Engine& e, const json& doc) {
  const auto plan = ParseScene(doc, "small.json", {&e});
  // A local, so the scope is open during the whole of BuildScene and closes when Build returns,
  // ahead of the plan's release.
  Engine::ConstructionScope scope(e);
  BuildScene(e, *plan);
}

// Parses in an engine of its own and builds nothing, so the fixture's engine is untouched by a bad
// document.
std::string Message(const json& doc) {
  Engine e;
  try {
    (void)ParseScene(doc, "small.json", {&e});
  } catch (const ContentError& err) {
    // Only ContentError becomes text; an exception of another type passes through and fails the
    // test.
    return err.what();
  }
  // Matches none of the expected messages, so a bad value that slips through shows up as a plain
  // mismatch.
  return "accepted";
}

// Returns a reference to the live component, which lets the tests take its address and check that
// a field points at that very one. The name must be that of an object in the scene.
template <typename T>
T& In(Engine& e, const char* object) {
  T* t = e.Find(object)->GetComponent<T>();
  EXPECT_NE(t, nullptr) << object;
  return *t;
}

struct SceneFields : slots_test::BehaviourTest {};

}  // namespace

TEST_F(SceneFields, EveryBehaviourReadsItsFieldsFromAFile) {
  // No frame is run before the checks below, so what they find comes from reading the file and
  // from waking alone.
  Build(e, Doc());
  Camera& cam = In<Camera>(e, "Camera");
  EXPECT_EQ(cam.transparencySortMode, TransparencySortMode::Orthographic);  // set by the behaviour on waking
  EXPECT_EQ(In<Light>(e, "Lamp").intensity, 2.0f);
  // The file says only "Lamp", an object's name. The field wants a Light, so the reference must
  // land on that component of the object.
  EXPECT_EQ(In<FlickerLight>(e, "Lamp").light.get(), &In<Light>(e, "Lamp"));
  EXPECT_EQ(In<FlickerLight>(e, "Lamp").period, 0.25f);
  EXPECT_EQ(In<RandomMaterial>(e, "Crate").materials.size(), 2u);
  // The second entry is checked so that both the length and the order of the list count.
  EXPECT_EQ(In<RandomTexture>(e, "Crate").textures[1].name, "crate_b");
  EXPECT_EQ(In<RandomColor>(e, "Crate").min, (Color{0.5f, 0.5f, 0.5f, 1}));
  EXPECT_EQ(In<FixedSortingOrder>(e, "Crate").sortingLayer, "Props");
  EXPECT_TRUE(In<FixedSortingOrder>(e, "Crate").includeChildren);
  EXPECT_EQ(In<SpriteRenderer>(e, "Crate").sortingOrder, 7);  // applied on waking
  EXPECT_EQ(In<DestroyAfter>(e, "Spark").delay, 2.5f);
  EXPECT_FALSE(In<DestroyWhenParticlesEnd>(e, "Spark").includeChildren);
  TextOutline& o = In<TextOutline>(e, "Title");
  EXPECT_EQ(o.color, (Color{0, 0, 0.2f, 1}));
  // The literal needs its f: 0.08 has no exact binary form, and a float holding it would not equal
  // the double 0.08.
  EXPECT_EQ(o.width, 0.08f);
  EXPECT_EQ(o.depth, 0.02f);
  EXPECT_FALSE(o.diagonals);
  PickupTrigger& p = In<PickupTrigger>(e, "Coin");
  EXPECT_EQ(p.pickerTag, "Hero");
  // The file gives "Sounds" for both sound and receiver. The field's type decides what it becomes:
  // the AudioSource here, the object itself for receiver.
  EXPECT_EQ(p.sound.get(), &In<AudioSource>(e, "Sounds"));
  EXPECT_EQ(p.message, "AddCoin");
  EXPECT_EQ(p.receiver.get(), e.Find("Sounds"));
  EXPECT_FALSE(p.hideOnPickup);
  EXPECT_EQ(In<ClickSound>(e, "Spin").source.get(), &In<AudioSource>(e, "Sounds"));
  EXPECT_EQ(In<ClickSound>(e, "Spin").clip.name, "click");
  EXPECT_EQ(In<HideOnAnimationEnd>(e, "Banner").clip, "show");

  // Running, the scene does what its file says: the spark goes after 2.5 s.
  Ref<GameObject> spark = e.Find("Spark");
  // At 60 frames a second, 150 frames make exactly 2.5 s. The spark must outlast them and go in
  // frame 151. It also carries DestroyWhenParticlesEnd without a particle system, which must not
  // remove it sooner.
  Frames(150);
  EXPECT_TRUE(spark);
  Frames(1);
  EXPECT_FALSE(spark);
}

TEST_F(SceneFields, BadValuesAreNamedByFileAndField) {
  struct Case {
    const char* what;
    std::function<void(json&)> edit;
    std::string message;
  };
  // The json& return type is needed. Without it the lambda would return a copy, and the edits
  // would be lost. Example: comp(d, 1, 1) is Lamp's FlickerLight and comp(d, 3, 0) is Spark's
  // DestroyAfter.
  auto comp = [](json& d, int object, int component) -> json& { return d["objects"][object]["components"][component]; };
  // Each message runs file, object, component and field, then what was expected and what was
  // found. The bounds differ by field: a period must be at least 0.001, while a delay of 0 is
  // allowed and only a negative one is refused.
  const Case cases[] = {
      {"a period of 0", [&](json& d) { comp(d, 1, 1)["period"] = 0; },
       "small.json: objects/Lamp/FlickerLight.period: expected a number from 0.001 to 1000000, got 0"},
      {"a negative delay", [&](json& d) { comp(d, 3, 0)["delay"] = -1; },
       "small.json: objects/Spark/DestroyAfter.delay: expected a number from 0 to 1000000, got -1"},
      {"a colour channel above 1", [&](json& d) { comp(d, 2, 3)["max"] = json::array({1, 2, 1, 1}); },
       "small.json: objects/Crate/RandomColor.max: expected [r, g, b, a] each from 0 to 1, got [1,2,1,1]"},
      {"a sound that is no audio source", [&](json& d) { comp(d, 6, 1)["sound"] = "Coin"; },
       "small.json: objects/Coin/PickupTrigger.sound: \"Coin\" has no component of the field's type"},
      {"a light field it does not have", [&](json& d) { comp(d, 1, 0)["type"] = "Spot"; },
       "small.json: objects/Lamp/Light.type: unknown field"},
      {"an unknown sort mode", [&](json& d) { comp(d, 0, 0)["transparencySortMode"] = "Ortho"; },
       "small.json: objects/Camera/Camera.transparencySortMode: expected one of \"Default\" (0), \"Perspective\" (1), "
       "\"Orthographic\" (2), got \"Ortho\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh document for each case, so that one bad value at a time is present and the message
    // can be compared whole.
    json doc = Doc();
    c.edit(doc);
    EXPECT_EQ(Message(doc), c.message);
  }
}

TEST_F(SceneFields, AWrittenSceneReadsBackTheSame) {
  Build(e, Doc());
  // An ordered_json keeps keys in the order they were written, which makes the texts below
  // comparable.
  const nlohmann::ordered_json written = WriteScene(SceneRoots(e, false));
  Engine again;
  // Goes through text and a plain json, which sorts its keys, so reading cannot lean on the order
  // in which they were written.
  Build(again, json::parse(written.dump()));
  // Compares one writing with the next rather than with Doc, whose layout and key order are its
  // own.
  EXPECT_EQ(FormatSceneJson(WriteScene(SceneRoots(again, false))), FormatSceneJson(written));
  // Fields at their defaults stay out of the file.
  const std::string text = FormatSceneJson(written);
  EXPECT_EQ(text.find("\"hideOnPickup\": true"), std::string::npos);
  // The pickup tests set no tag and are triggered by "Player", so "Hero" is not the default and
  // has to be written out.
  EXPECT_NE(text.find("\"pickerTag\": \"Hero\""), std::string::npos) << text;
}
