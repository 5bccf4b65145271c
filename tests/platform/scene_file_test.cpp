// The scene file loader: objects, components and fields built from a file,
// references resolved, faults named by file and field before anything is
// made, templates, and a scene written back the way it was read.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "../support/temp_dir.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/render_components.hpp"
#include "platform/engine/scene_file.hpp"
#include "platform/engine/ui_components.hpp"

namespace test_scene {

// A behaviour with fields of every kind a scene sets, and an operation.
class Gauge final : public eng::Behaviour {
 public:
  // The defaults here matter: a key the scene leaves out keeps the member's initial value, as rate
  // does in Doc().
  int level = 1;
  float rate = 0.5f;
  std::vector<int> marks;
  eng::Ref<eng::GameObject> needle;
  eng::Ref<eng::TextLabel> readout;
  // A plain pointer that the gauge never frees. The template test finds the same address through
  // FindTemplate.
  const eng::Template* spare = nullptr;
  int presses = 0;
  // -1 lies outside the 0 to 10 range that the field table allows, so an Awake that never ran
  // can't be mistaken for one that saw a configured level.
  int levelAtAwake = -1;
  bool readoutAtAwake = false;

  void Awake() override {
    // Copies are taken because level and readout read after the build would look the same whether
    // they were set before or after Awake.
    levelAtAwake = level;
    readoutAtAwake = readout.get() != nullptr;
  }
  void Press() { ++presses; }
  const eng::Operations* operations() const override {
    // One table serves all gauges, and being static it outlives the call that returns its address.
    // The string "Press" is what an onClick entry's "operation" has to match.
    static const eng::Operations ops = eng::Operations().Add("Press", &Gauge::Press);
    return &ops;
  }
};

}  // namespace test_scene

// This specialization has to stand before the fixture that registers Gauge. It pairs each key a
// file may use with its member and permitted range. The presses and AtAwake members are left out,
// so they are state the tests read and not keys a scene can set.
template <>
const eng::FieldTable& eng::FieldsOf<test_scene::Gauge>() {
  using T = test_scene::Gauge;
  static const auto t = Fields<T>()
                            .Add("level", &T::level, Range(0, 10))
                            .Add("rate", &T::rate, Range(0, 1))
                            .Add("marks", &T::marks, Range(0, 100))
                            .Add("needle", &T::needle)
                            .Add("readout", &T::readout)
                            .Add("spare", &T::spare);
  return t;
}

namespace {

using nlohmann::json;
using test_scene::Gauge;

struct SceneFile : ::testing::Test {
  // GoogleTest constructs a new fixture for each test, so the type is registered before any scene
  // is parsed. The registry is global, so tests sharing a process register the same name
  // repeatedly.
  SceneFile() { eng::ComponentTypes::Global().Register<Gauge>("Gauge"); }

  // Dial (tag, layer, a gauge naming its child and a label) with Needle
  // (moved, hidden); Label; a button pressing the gauge.
  static json Doc() {
    // Tests edit this document by position: objects 0, 1 and 2 are Dial, Label and Press, and
    // component 2 of Press is the Button. Reordering entries would redirect those edits. "Label"
    // is named by the gauge before it is listed, so references must also work forwards.
    return json::parse(R"({"objects": [
      {"name": "Dial", "tag": "Meter", "layer": 3, "transform": {"position": [1, 2, 3]},
       "components": [{"component": "Gauge", "level": 4, "marks": [1, 2], "needle": "Dial/Needle",
                       "readout": "Label"}],
       "children": [{"name": "Needle", "active": false, "transform": {"position": [0, 0.5, 0], "scale": [2, 1, 1]},
                     "components": [{"component": "SpriteRenderer", "sprite": {"name": "needle", "size": [0.1, 1]},
                                     "sortingOrder": 4}]}]},
      {"name": "Label", "components": [{"component": "TextLabel", "text": "0", "anchor": "MiddleCenter"}]},
      {"name": "Press", "components": [{"component": "RectTransform"}, {"component": "Image", "sprite": "btn"},
        {"component": "Button", "onClick": [{"target": "Dial:Gauge", "operation": "Press"}]}]}
    ]})");
  }

  // Parsing completes before the construction scope opens, so a ContentError from ParseScene
  // leaves this function with nothing built. The scope closes on return, and callers then read
  // what Awake recorded.
  static void Build(eng::Engine& e, const json& doc) {
    const auto plan = eng::ParseScene(doc, "dial.json", {&e});
    eng::Engine::ConstructionScope scope(e);
    eng::BuildScene(e, *plan);
  }

  // Gives the text of the loader's complaint without building anything. Only ContentError is
  // caught; another exception type escapes and fails the test.
  static std::string Message(const json& doc) {
    eng::Engine e;
    try {
      (void)eng::ParseScene(doc, "dial.json", {&e});
    } catch (const eng::ContentError& err) {
      return err.what();
    }
    // Matches none of the expected messages, so a fault the parser lets through shows up as a
    // plain mismatch.
    return "accepted";
  }
};

TEST_F(SceneFile, BuildsTheTreeWithItsFieldsAndReferencesBeforeAwake) {
  eng::Engine e;
  Build(e, Doc());
  eng::GameObject* dial = e.Find("Dial");
  ASSERT_NE(dial, nullptr);
  EXPECT_EQ(dial->tag, "Meter");
  EXPECT_EQ(dial->layer, 3);
  auto* g = dial->GetComponent<Gauge>();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->level, 4);
  EXPECT_FLOAT_EQ(g->rate, 0.5f);  // not written: the default
  EXPECT_EQ(g->marks, (std::vector<int>{1, 2}));
  // Awake saw the configured fields and the objects they name.
  EXPECT_EQ(g->levelAtAwake, 4);
  EXPECT_TRUE(g->readoutAtAwake);

  eng::GameObject* needle = g->needle.get();
  ASSERT_NE(needle, nullptr);
  EXPECT_EQ(needle->name, "Needle");
  EXPECT_EQ(needle->transform().parent(), &dial->transform());
  EXPECT_FALSE(needle->activeSelf());
  // World height: Dial's y of 2 plus the needle's local 0.5, with Dial's scale left at its
  // default.
  EXPECT_FLOAT_EQ(needle->transform().position().y, 2.5f);
  EXPECT_FLOAT_EQ(needle->transform().localScale().x, 2);
  auto* sprite = needle->GetComponent<eng::SpriteRenderer>();
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->sprite.name, "needle");
  EXPECT_FLOAT_EQ(sprite->sprite.size.x, 0.1f);
  EXPECT_EQ(sprite->sortingOrder, 4);

  ASSERT_NE(g->readout.get(), nullptr);
  EXPECT_EQ(g->readout->anchor, eng::TextAnchor::MiddleCenter);
  // The file gives only the object's path, "Label"; the field's type, TextLabel, decides which of
  // its components is meant.
  EXPECT_EQ(&g->readout->gameObject(), e.Find("Label"));

  // The button's press is data: it runs the named operation on the gauge.
  auto* button = e.Find("Press")->GetComponent<eng::Button>();
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(button->Click());
  // The second click shows that the operation runs per click, giving two presses in total.
  button->Click();
  EXPECT_EQ(g->presses, 2);
}

TEST_F(SceneFile, FaultsNameTheFileTheFieldAndWhatWasExpected) {
  struct Case {
    const char* name;
    std::function<void(json&)> edit;
    std::string message;
  };
  // The explicit json& return type is essential: with a deduced type the lambda would return a
  // copy and the edits would never reach the document.
  auto gauge = [](json& d) -> json& { return d["objects"][0]["components"][0]; };
  // Some edits break more than one thing. Renaming Label to "Dial" or "A/B", or changing its
  // component type, also spoils the gauge's "Label" readout. The expected text therefore fixes
  // which fault is reported first as well as its wording.
  const Case cases[] = {
      {"range", [&](json& d) { gauge(d)["level"] = 11; },
       "dial.json: objects/Dial/Gauge.level: expected an integer from 0 to 10, got 11"},
      {"type", [&](json& d) { gauge(d)["rate"] = "fast"; },
       "dial.json: objects/Dial/Gauge.rate: expected a number from 0 to 1, got \"fast\""},
      {"list element", [&](json& d) { gauge(d)["marks"][1] = 200; },
       "dial.json: objects/Dial/Gauge.marks[1]: expected an integer from 0 to 100, got 200"},
      {"unknown field", [&](json& d) { gauge(d)["levle"] = 2; }, "dial.json: objects/Dial/Gauge.levle: unknown field"},
      {"unknown type", [](json& d) { d["objects"][1]["components"][0]["component"] = "Label"; },
       "dial.json: objects/Label.components[0].component: expected the name of a component type, got \"Label\""},
      {"missing object", [&](json& d) { gauge(d)["needle"] = "Dial/Pointer"; },
       "dial.json: objects/Dial/Gauge.needle: no object \"Dial/Pointer\" in the scene"},
      {"ambiguous path", [&](json& d) { d["objects"][1]["name"] = "Dial"; gauge(d)["needle"] = "Dial"; },
       "dial.json: objects/Dial/Gauge.needle: \"Dial\" names more than one object"},
      {"component missing", [&](json& d) { gauge(d)["readout"] = "Press"; },
       "dial.json: objects/Dial/Gauge.readout: \"Press\" has no component of the field's type"},
      {"unknown operation", [](json& d) { d["objects"][2]["components"][2]["onClick"][0]["operation"] = "Reset"; },
       "dial.json: objects/Press/Button.onClick[0].operation: the target has no operation \"Reset\""},
      {"unknown template", [&](json& d) { gauge(d)["spare"] = "NoSuchTemplate"; },
       "dial.json: objects/Dial/Gauge.spare: no template \"NoSuchTemplate\" (templates/NoSuchTemplate.json in the assets)"},
      {"bad name", [](json& d) { d["objects"][1]["name"] = "A/B"; },
       "dial.json: objects/A/B.name: expected a name without '/' or ':', got \"A/B\""},
      {"enumeration", [](json& d) { d["objects"][1]["components"][0]["anchor"] = "Middle"; },
       "dial.json: objects/Label/TextLabel.anchor: expected one of \"UpperLeft\" (0), \"UpperCenter\" (1), "
       "\"UpperRight\" (2), \"MiddleLeft\" (3), \"MiddleCenter\" (4), \"MiddleRight\" (5), \"LowerLeft\" (6), "
       "\"LowerCenter\" (7), \"LowerRight\" (8), got \"Middle\""},
      {"unknown object key", [](json& d) { d["objects"][1]["colour"] = "red"; },
       "dial.json: objects/Label.colour: unknown field"},
      {"no objects", [](json& d) { d = json::object(); }, "dial.json: objects: missing (expected a field \"objects\")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from an unedited document, so one fault can't carry over into the next.
    json doc = Doc();
    c.edit(doc);
    EXPECT_EQ(Message(doc), c.message);
  }
}

TEST_F(SceneFile, ABadFileLoadsNothingAndSaysWhyOnce) {
  testing_support::TempDir dir("scene-file");
  std::filesystem::create_directories(dir.path() / "scenes");
  json doc = Doc();
  // The last object's fault is found before the first object is made.
  doc["objects"][2]["components"][2]["onClick"][0]["target"] = "Dial:TextLabel";
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the load reads it.
  std::ofstream(dir.path() / "scenes" / "dial.json") << doc.dump();

  eng::Engine e;
  e.resources().SetRoot(dir.path());
  eng::LogCapture log(e.log());
  eng::GameObject& kept = e.CreateGameObject("Kept");
  // Kept survives scene loads, so the count of one below means that it is still there and that no
  // object from the faulty file was added.
  e.DontDestroyOnLoad(kept);
  eng::RegisterSceneFile(e, "Dial", "scenes/dial.json");
  EXPECT_THROW(e.LoadSceneNow("Dial"), eng::ContentError);
  EXPECT_EQ(e.AllObjects().size(), 1u);
  EXPECT_TRUE(log.ContainsSubstring("dial.json: objects/Press/Button.onClick[0].target: \"Dial\" has no TextLabel"));

  // Mended, the same registration loads it (the file is read again).
  std::ofstream(dir.path() / "scenes" / "dial.json") << Doc().dump(2);
  e.LoadSceneNow("Dial");
  ASSERT_NE(e.Find("Dial"), nullptr);
  EXPECT_EQ(e.Find("Dial")->GetComponent<Gauge>()->level, 4);
}

// An edited scene is read from a document kept for the run: every load and
// every engine edits a fresh copy, and a changed file is read again.
TEST_F(SceneFile, AnEditedSceneEditsAFreshCopyEachLoadAndSeesItsFileChange) {
  testing_support::TempDir dir("scene-edit");
  std::filesystem::create_directories(dir.path() / "scenes");
  std::ofstream(dir.path() / "scenes" / "dial.json") << Doc().dump();
  auto addOne = [](json& doc) {
    json& level = doc["objects"][0]["components"][0]["level"];
    level = level.get<int>() + 1;
  };
  // Level 4 in the file plus one edit gives 5 each time. If edits piled up in the kept document,
  // the second load would give 6 and the second engine 7 and then 8.
  for (int engineRun = 0; engineRun < 2; ++engineRun) {
    eng::Engine e;
    e.resources().SetRoot(dir.path());
    eng::RegisterSceneFile(e, "Dial", "scenes/dial.json", addOne);
    for (int load = 0; load < 2; ++load) {
      e.LoadSceneNow("Dial");
      EXPECT_EQ(e.Find("Dial")->GetComponent<Gauge>()->level, 5) << "engine " << engineRun << ", load " << load;
    }
  }
  json changed = Doc();
  changed["objects"][0]["components"][0]["level"] = 7;
  // Swapping 4 for 7 alone would leave the file the same length; the indentation changes its size
  // too.
  std::ofstream(dir.path() / "scenes" / "dial.json") << changed.dump(2);
  eng::Engine e;
  e.resources().SetRoot(dir.path());
  eng::RegisterSceneFile(e, "Dial", "scenes/dial.json", addOne);
  e.LoadSceneNow("Dial");
  // 7 from the new file plus one edit. A stale document would give 5 again.
  EXPECT_EQ(e.Find("Dial")->GetComponent<Gauge>()->level, 8);
}

TEST_F(SceneFile, ATemplateFileIsInstantiatedAsACloneWithItsOwnReferences) {
  testing_support::TempDir dir("scene-template");
  std::filesystem::create_directories(dir.path() / "templates");
  // References in a template start at its own root: "." is the root object and "Face" its child,
  // with no leading object name. The file gives no name either, so the instance is found as
  // "Meter(Clone)", after the template.
  std::ofstream(dir.path() / "templates" / "Meter.json") << R"({"object": {"tag": "Spare",
      "components": [{"component": "Gauge", "level": 2, "needle": ".", "readout": "Face"}],
      "children": [{"name": "Face", "components": [{"component": "TextLabel", "text": "M"}]}]}})";
  json doc = Doc();
  doc["objects"][0]["components"][0]["spare"] = "Meter";
  // The entry's own transform places this instance at x = 5, while its tag and components come
  // from the template.
  doc["objects"].push_back(json::parse(R"({"template": "Meter", "transform": {"position": [5, 0, 0]}})"));

  eng::Engine e;
  // The root must be set before Build, because parsing already looks up the templates the scene
  // names.
  e.resources().SetRoot(dir.path());
  Build(e, doc);
  // The object made from the template in the scene.
  eng::GameObject* placed = e.Find("Meter(Clone)");
  ASSERT_NE(placed, nullptr);
  EXPECT_FLOAT_EQ(placed->transform().position().x, 5);
  EXPECT_EQ(placed->tag, "Spare");
  auto* pg = placed->GetComponent<Gauge>();
  ASSERT_NE(pg, nullptr);
  EXPECT_EQ(pg->needle.get(), placed);
  EXPECT_EQ(pg->levelAtAwake, 2);

  // The template the gauge names, instantiated later by code.
  const eng::Template* spare = e.Find("Dial")->GetComponent<Gauge>()->spare;
  ASSERT_NE(spare, nullptr);
  // The field and a lookup by name share one template object, not two loaded copies.
  EXPECT_EQ(spare, e.FindTemplate("Meter"));
  eng::GameObject& clone = e.Instantiate(*spare, {0, 7, 0});
  auto* g = clone.GetComponent<Gauge>();
  ASSERT_NE(g, nullptr);
  ASSERT_NE(g->readout.get(), nullptr);
  EXPECT_EQ(g->readout->text, "M");
  EXPECT_EQ(g->readout->gameObject().transform().parent(), &clone.transform());
  EXPECT_NE(g->readout.get(), pg->readout.get());  // each instance names its own parts
}

TEST_F(SceneFile, AWrittenSceneReadsBackToTheSameSceneWithDefaultsLeftOut) {
  eng::Engine e;
  Build(e, Doc());
  // ordered_json keeps keys in the order they were written, which the exact string comparison
  // below depends on.
  const nlohmann::ordered_json written = eng::WriteScene(eng::SceneRoots(e, false));
  const auto& label = written["objects"][1]["components"][0];
  EXPECT_EQ(label.dump(), R"({"component":"TextLabel","text":"0","anchor":"MiddleCenter"})");
  const auto& button = written["objects"][2]["components"][2];
  EXPECT_EQ(button["onClick"][0]["target"], "Dial:Gauge");

  eng::Engine again;
  // Going through text into nlohmann::json sorts the keys by name, so the second engine doesn't
  // see the writer's key order.
  Build(again, json::parse(written.dump()));
  const std::string first = eng::FormatSceneJson(written);
  // Equal text after a second write shows that nothing was lost on reading back, and that the
  // output order doesn't depend on the input's key order.
  EXPECT_EQ(eng::FormatSceneJson(eng::WriteScene(eng::SceneRoots(again, false))), first);
  // Short lists and small objects stay on one line.
  EXPECT_NE(first.find(R"("transform": {"position": [0, 0.5, 0], "scale": [2, 1, 1]})"), std::string::npos) << first;
}

}  // namespace
