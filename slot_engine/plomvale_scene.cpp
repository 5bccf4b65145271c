#include "slot_engine/plomvale_scene.hpp"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/animation.hpp"
#include "platform/engine/audio.hpp"
#include "platform/engine/camera.hpp"
#include "platform/engine/json_content.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/physics.hpp"
#include "platform/engine/render_components.hpp"
#include "platform/engine/ui_components.hpp"
#include "profile/user_data_template.hpp"
#include "slot_engine/orvent_slots.hpp"
#include "slot_features/paytable.hpp"

namespace slots {
namespace {

using eng::JsonField;

constexpr float kHuge = 1e6f;

// Draw order within the default layer, back to front. The reel strips draw
// at 0; the covers hide the strips' symbols above and below the window.
constexpr int kBackgroundOrder = -10;
constexpr int kColumnOrder = -5;
constexpr int kCoverOrder = 1;
constexpr int kFrameOrder = 2;
constexpr int kLineOrder = 3;
constexpr int kButtonOrder = 5;
constexpr int kTextOrder = 6;
constexpr int kBarOrder = 7;
constexpr int kBarTextOrder = 8;
constexpr int kEffectOrder = 15;
constexpr int kBannerOrder = 20;
constexpr int kPaytableOrder = 50;

eng::Vec3 Vec3Of(const JsonField& f) {
  if (!f.Json().is_array() || f.Json().size() != 3) f.Fail("[x, y, z]");
  return {f.At(0).Float(-kHuge, kHuge), f.At(1).Float(-kHuge, kHuge), f.At(2).Float(-kHuge, kHuge)};
}

eng::Vec2 Vec2Of(const JsonField& f, float lo = -kHuge) {
  if (!f.Json().is_array() || f.Json().size() != 2) f.Fail("[x, y]");
  return {f.At(0).Float(lo, kHuge), f.At(1).Float(lo, kHuge)};
}

std::string ArtName(const JsonField& f) {
  std::string s = f.String();
  if (s.empty()) f.Fail("the name of an art asset");
  return s;
}

eng::AudioClip ClipOf(const JsonField& f) {
  return eng::AudioClip{ArtName(f["clip"]), f["length"].Float(0, 3600)};
}

ButtonInfo::FunctionType ButtonTypeOf(const JsonField& f) {
  return static_cast<ButtonInfo::FunctionType>(
      f.Enum({{"Spin", 0}, {"DecreaseLines", 1}, {"IncreaseLines", 2}, {"DecreaseBet", 3}, {"IncreaseBet", 4},
              {"PayTable", 5}, {"MaxBet", 6}, {"Settings", 7}, {"LeaderBoard", 8}, {"Boost", 9}, {"Double", 10},
              {"Lobby", 11}, {"CollectBonus", 12}, {"HidePayTable", 13}}));
}

DisplayInfo::FunctionType DisplayTypeOf(const JsonField& f) {
  return static_cast<DisplayInfo::FunctionType>(
      f.Enum({{"LineCount", 0}, {"BetAmount", 1}, {"TotalBet", 2}, {"TotalWin", 3}}));
}

struct Content {
  MachineContent machine;
  nlohmann::json layoutDoc;  // the document holding "scene"
  std::string layoutFile;
};

nlohmann::json ReadDocument(eng::Engine& engine, const PlomvaleSceneOptions& o, std::string& fileName) {
  if (!o.contentPath.empty()) {
    fileName = o.contentPath;
    return eng::LoadJsonFile(o.contentPath);
  }
  fileName = kPlomvaleContentName;
  auto path = engine.resources().Resolve(kPlomvaleContentName);
  if (!path) throw eng::ContentError(std::string(kPlomvaleContentName) + ": not a resource name");
  return eng::LoadJsonFile(path->string());
}

Content LoadContent(eng::Engine& engine, const PlomvaleSceneOptions& o) {
  Content c;
  std::string file;
  nlohmann::json doc = ReadDocument(engine, o, file);
  c.machine = ParseMachineContent(doc, file);
  if (doc.is_object() && doc.contains("scene")) {
    c.layoutDoc = std::move(doc);
    c.layoutFile = file;
  } else {
    // Another machine on the scene's own layout.
    c.layoutDoc = ReadDocument(engine, {}, c.layoutFile);
  }
  return c;
}

// --- object helpers ----------------------------------------------------------------

eng::GameObject& Make(eng::Engine& e, const std::string& name, eng::Transform* parent = nullptr,
                      eng::Vec3 position = {}) {
  eng::GameObject& go = e.CreateGameObject(name);
  go.transform().SetPosition(position);
  if (parent) go.transform().SetParent(parent, true);
  return go;
}

eng::SpriteRenderer& AddImage(eng::GameObject& go, const std::string& art, eng::Vec2 size, int order = 0) {
  auto& r = go.AddComponent<eng::SpriteRenderer>();
  r.sprite = eng::Sprite(art, size);
  r.sortingOrder = order;
  return r;
}

// World units per point of type: the layout's "text.characterSize" × 0.1.
float gCharacterSize = 0.1f;

eng::TextLabel& AddLabel(eng::GameObject& go, int fontSize, int order = kTextOrder) {
  auto& l = go.AddComponent<eng::TextLabel>();
  l.fontSize = fontSize;
  l.characterSize = gCharacterSize;
  l.anchor = eng::TextAnchor::MiddleCenter;
  l.alignment = eng::TextAlignment::Center;
  l.sortingOrder = order;
  return l;
}

eng::AudioSource& AddSound(eng::Engine& e, eng::GameObject& go, eng::AudioClip clip = {}, bool loop = false) {
  auto& s = go.AddComponent<eng::AudioSource>();
  s.playOnAwake = false;
  s.loop = loop;
  s.clip = std::move(clip);
  s.SetListener(&e.audio());
  return s;
}

eng::ParticleSystem& AddParticles(eng::GameObject& go, const std::string& art, bool loop, bool playOnAwake) {
  auto& p = go.AddComponent<eng::ParticleSystem>();
  p.loop = loop;
  p.playOnAwake = playOnAwake;
  p.material.mainTexture = eng::Texture{art};
  p.startLifetime = 1.5f;
  p.startSize = 0.2f;
  return p;
}

eng::RectTransformData& AddRect(eng::GameObject& go, eng::Vec2 anchor, eng::Vec2 position, eng::Vec2 size) {
  auto& r = go.AddComponent<eng::RectTransformData>();
  r.anchorMin = r.anchorMax = anchor;
  r.anchoredPosition = position;
  r.sizeDelta = size;
  return r;
}

eng::GameObject& Hidden(eng::GameObject& go) {
  go.SetActive(false);
  return go;
}

// --- the scene ---------------------------------------------------------------------------

void ConfigureMachine(OrventSlots& m, const MachineContent& c) {
  m.payoutOrder = c.payoutOrder;
  m.iconsPerReel = c.iconsPerReel;
  m.iconsPerReelDifference = c.iconsPerReelDifference;
  m.iconSize = c.iconSize;
  m.spinSpeed = c.spinSpeed;
  m.reboundAmount = c.reboundAmount;
  m.reboundSpeed = c.reboundSpeed;
  m.maxBet = c.maxBet;
  m.betAmounts = c.betAmounts;
  const eng::Vec2 art{c.symbolArtSize[0], c.symbolArtSize[1]};
  m.iconInfo.clear();
  for (const IconContent& in : c.iconInfo) {
    IconInfo icon;
    icon.numOfWilds = in.numOfWilds;
    icon.Name = in.Name;
    icon.sprite = eng::Sprite(in.sprite, art);
    for (const std::string& frame : in.spriteAnimation) icon.spriteAnimation.emplace_back(frame, art);
    icon.animatedFramesPerSecond = in.animatedFramesPerSecond;
    icon.iconType = in.iconType;
    icon.frequency = in.frequency;
    icon.xTwo = in.xTwo;
    icon.xThree = in.xThree;
    icon.xFour = in.xFour;
    icon.xFive = in.xFive;
    m.iconInfo.push_back(std::move(icon));
  }
  m.audioInfo.clear();
  for (const AudioContent& a : c.audioInfo) {
    AudioInfo info;
    info.clipName = a.clipName;
    info.audioVolume = a.audioVolume;
    if (!a.clipName.empty()) info.audioClip = eng::AudioClip{a.clipName, 1.0f};
    m.audioInfo.push_back(std::move(info));
  }
}

void BuildPaylines(eng::Engine& e, OrventSlots& m, const MachineContent& c, const JsonField& layout) {
  const JsonField pl = layout["paylines"];
  LinesInfo& li = m.linesInfo;
  li.lineBlock = eng::Texture{ArtName(pl["lineBlock"])};
  li.lineBoxSize = Vec2Of(pl["lineBoxSize"], 0);
  li.lineNumberSize = pl["lineNumberSize"].Float(0, 200);
  li.lineShader = pl["lineShader"].String();
  li.lineWidth = pl["lineWidth"].Float(0, 1);

  // One drawing object per line: a lead-in piece and five segments, hidden
  // until the line is shown; drawn over the reel frame.
  eng::GameObject& root = Make(e, "Paylines");
  li.lineInfo.clear();
  for (size_t i = 0; i < c.lines.size(); ++i) {
    const LineContent& lc = c.lines[i];
    LineInfo line;
    line.LineNumbers = {lc.rows[0], lc.rows[1], lc.rows[2], lc.rows[3], lc.rows[4]};
    line.lineBoxPosition = {lc.lineBoxPosition[0], lc.lineBoxPosition[1], lc.lineBoxPosition[2]};
    line.thisColor = {lc.thisColor[0], lc.thisColor[1], lc.thisColor[2], lc.thisColor[3]};
    eng::GameObject& go = Make(e, "Line " + std::to_string(i + 1), &root.transform());
    auto& lead = go.AddComponent<eng::LineRenderer>();
    lead.material.color = line.thisColor;
    lead.sortingOrder = kLineOrder;
    for (int s = 0; s < rules::kNumReels; ++s)
      Make(e, "Segment " + std::to_string(s), &go.transform()).AddComponent<eng::LineRenderer>().sortingOrder = kLineOrder;
    go.SetActive(false);
    line.lineParent = go;
    li.lineInfo.push_back(std::move(line));
  }
}

// Keeps a cover showing the same picture as the background it cuts from
// (free spins change the background).
class BackgroundCover final : public eng::Behaviour {
 public:
  eng::Ref<eng::SpriteRenderer> source;
  void LateUpdate() override {
    const eng::SpriteRenderer* from = source.get();
    auto* own = gameObject().GetComponent<eng::SpriteRenderer>();
    if (!from || !own || own->sprite.textureName() == from->sprite.textureName()) return;
    own->sprite.name = from->sprite.name;
    own->sprite.texture = from->sprite.texture;
  }
};

// The reel window: dark columns behind the strips, the background's own
// picture above and below the window over the strips' hidden symbols, and
// the frame over both.
eng::SpriteRenderer& BuildReelWindow(eng::Engine& e, const JsonField& layout, eng::SpriteRenderer& bg) {
  const JsonField win = layout["reelWindow"];
  const eng::Vec2 centre = Vec2Of(win["center"]);
  const eng::Vec2 size = Vec2Of(win["size"], 0);

  const JsonField cols = layout["reelColumns"];
  const float firstX = cols["firstX"].Float(-kHuge, kHuge), spacing = cols["spacing"].Float(0, kHuge);
  const eng::Vec2 colSize = Vec2Of(cols["size"], 0);
  const std::string colArt = ArtName(cols["sprite"]);
  for (int r = 0; r < rules::kNumReels; ++r) {
    eng::GameObject& col = Make(e, "ReelColumn " + std::to_string(r), nullptr,
                                {firstX + static_cast<float>(r) * spacing, centre.y, 2});
    AddImage(col, colArt, colSize, kColumnOrder);
  }

  const eng::Vec3 bgPos = bg.transform().position();
  const eng::Vec2 bgSize = bg.sprite.size;
  const float bgBottom = bgPos.y - bgSize.y * 0.5f, bgTop = bgPos.y + bgSize.y * 0.5f;
  const float winBottom = centre.y - size.y * 0.5f, winTop = centre.y + size.y * 0.5f;
  auto cover = [&](const char* name, float y0, float y1) {
    if (!(y1 > y0) || !(bgSize.y > 0)) return;
    eng::GameObject& go = Make(e, name, nullptr, {bgPos.x, (y0 + y1) * 0.5f, 0.5f});
    eng::SpriteRenderer& image = AddImage(go, bg.sprite.name, {bgSize.x, y1 - y0}, kCoverOrder);
    image.sprite.uv = {0, (y0 - bgBottom) / bgSize.y, 1, (y1 - y0) / bgSize.y};
    go.AddComponent<BackgroundCover>().source = &bg;
  };
  cover("ReelCoverTop", winTop, bgTop);
  cover("ReelCoverBottom", bgBottom, winBottom);

  const JsonField frameF = layout["reelFrame"];
  eng::GameObject& frame = Make(e, "ReelFrame", nullptr, Vec3Of(frameF["position"]));
  return AddImage(frame, ArtName(frameF["sprite"]), Vec2Of(frameF["size"], 0), kFrameOrder);
}

void BuildButtons(eng::Engine& e, OrventSlots& m, const JsonField& layout, eng::GameObject& menu,
                  eng::GameObject& paytablePage) {
  const JsonField list = layout["buttons"];
  m.buttonInfo.clear();
  for (size_t i = 0; i < list.Size(); ++i) {
    const JsonField b = list.At(i);
    const std::string on = b["on"].String();
    if (on != "menu" && on != "paytable") b["on"].Fail("\"menu\" or \"paytable\"");
    eng::GameObject& parent = on == "menu" ? menu : paytablePage;
    eng::GameObject& go = Make(e, b["name"].String(), &parent.transform(), Vec3Of(b["position"]));
    const eng::Vec2 size = Vec2Of(b["size"], 0);
    AddImage(go, ArtName(b["sprite"]), size, on == "menu" ? kButtonOrder : kPaytableOrder + 2);
    auto& hit = go.AddComponent<eng::BoxCollider>();
    hit.size = {size.x, size.y, 0.2f};
    ButtonInfo info;
    info.sprite = go;
    info.buttonUp = eng::Sprite(ArtName(b["sprite"]), size);
    info.buttonDown = eng::Sprite(ArtName(b["pressedSprite"]), size);
    info.functionType = ButtonTypeOf(b["functionType"]);
    m.buttonInfo.push_back(std::move(info));
  }
  // The double-up and collect-bonus buttons show only while their offer stands.
  for (size_t i : {size_t{8}, size_t{9}})
    if (i < m.buttonInfo.size())
      if (eng::GameObject* go = m.buttonInfo[i].sprite.get()) go->SetActive(false);
}

void BuildDisplays(eng::Engine& e, OrventSlots& m, const JsonField& layout) {
  const JsonField list = layout["displays"];
  m.displayInfo.clear();
  for (size_t i = 0; i < list.Size(); ++i) {
    const JsonField d = list.At(i);
    const eng::Vec3 at = Vec3Of(d["position"]);
    eng::GameObject& go = Make(e, d["name"].String(), nullptr, at);
    DisplayInfo info;
    info.textObject = &AddLabel(go, d["fontSize"].Int(1, 200));
    info.textObject->fontStyle = eng::FontStyle::Bold;
    info.functionType = DisplayTypeOf(d["functionType"]);
    m.displayInfo.push_back(info);
    const int captionSize = d["captionSize"].Int(1, 200);
    eng::GameObject& caption = Make(e, d["name"].String() + "Caption", &go.transform(),
                                    at + eng::Vec3{0, static_cast<float>(captionSize) * gCharacterSize * 0.1f * 1.6f, 0});
    auto& label = AddLabel(caption, captionSize);
    label.text = d["caption"].String();
    label.color = {1, 0.84f, 0.35f, 1};
  }
}

// A banner object with its art.
eng::GameObject& Banner(eng::Engine& e, const JsonField& f, const std::string& name, eng::Vec2 size,
                        int order = kBannerOrder) {
  eng::GameObject& go = Make(e, name, nullptr, Vec3Of(f["position"]));
  AddImage(go, ArtName(f["sprite"]), size, order);
  return go;
}

void BuildChestGame(eng::Engine& e, OrventSlots& m, const JsonField& layout, eng::SpriteRenderer& fade) {
  const JsonField cg = layout["chestGame"];
  BonusInfo& bi = m.bonusInfo;
  m.openChest = eng::Sprite(ArtName(cg["openSprite"]), {0.8f, 0.8f});
  const eng::Sprite closed(ArtName(cg["closedSprite"]), {0.8f, 0.8f});

  // The announcement over the reels: unseen until its clip fades it in and out.
  eng::GameObject& word = Make(e, "BonusWord", nullptr, {0.155f, 0.425f, -3});
  AddImage(word, "banner_bonus", {5.4f, 2.7f}, kBannerOrder + 5).color.a = 0;
  eng::AnimationClip show;
  show.name = "ShowBonusWord";
  show.length = 3;
  show.alpha.AddKey(0, 0);
  show.alpha.AddKey(0.3f, 1);
  show.alpha.AddKey(2.6f, 1);
  show.alpha.AddKey(3, 0);
  for (eng::AnimationCurve* axis : {&show.localScale.x, &show.localScale.y}) {
    axis->AddKey(0, 0.6f);
    axis->AddKey(0.3f, 1);
  }
  auto& wordAnim = word.AddComponent<eng::Animation>();
  wordAnim.playAutomatically = false;
  wordAnim.AddClip(show);
  bi.bonusText = word;

  // The chest stage stands apart from the slot; only the bonus camera sees it.
  const eng::Vec3 stage = Vec3Of(cg["cameraPosition"]);
  eng::GameObject& back = Make(e, "BonusBackground", nullptr, {stage.x, stage.y, 5});
  AddImage(back, ArtName(cg["background"]), {6, 10.24f}, kBackgroundOrder);
  auto& anim = back.AddComponent<eng::Animation>();
  anim.playAutomatically = false;
  for (const char* clipName : {"BonusStart", "BonusEnd"}) {
    eng::AnimationClip clip;
    clip.name = clipName;
    clip.length = 0.5f;
    anim.AddClip(clip);
  }
  AddSound(e, back, {}, true);
  bi.bonusBackground = back;

  eng::GameObject& parent = Make(e, "BonusInfoParent", nullptr, {stage.x, stage.y, 0});
  eng::GameObject& picksLeft = Make(e, "BonusAmountText", &parent.transform(), {stage.x, stage.y + 3, -1});
  bi.bonusAmountText = &AddLabel(picksLeft, 40, kBannerOrder);

  const JsonField amounts = cg["winningAmounts"];
  const eng::Vec3 first = Vec3Of(cg["firstChest"]);
  const eng::Vec2 spacing = Vec2Of(cg["chestSpacing"]);
  const int perRow = cg["chestsPerRow"].Int(1, 20);
  bi.bonusItemInfo.clear();
  bi.winningAmounts.clear();
  for (size_t i = 0; i < amounts.Size(); ++i) {
    bi.winningAmounts.push_back(amounts.At(i).Float(0, 1000));
    const int col = static_cast<int>(i) % perRow, row = static_cast<int>(i) / perRow;
    eng::GameObject& chest =
        Make(e, "Chest " + std::to_string(i), &parent.transform(),
             {stage.x + first.x + static_cast<float>(col) * spacing.x, stage.y + first.y + static_cast<float>(row) * spacing.y, 0});
    chest.tag = "Item";
    auto& image = chest.AddComponent<eng::SpriteRenderer>();
    image.sprite = closed;
    image.sortingOrder = kButtonOrder;
    image.enabled = false;
    auto& hit = chest.AddComponent<eng::BoxCollider>();
    hit.size = {0.8f, 0.8f, 0.2f};
    hit.enabled = false;
    chest.AddComponent<BonusObjectValue>();
    bi.bonusItemInfo.push_back({eng::Ref<eng::GameObject>(chest), 0});
  }
  m.closedChest = closed;

  eng::GameObject& cam = Make(e, "BonusCamera", nullptr, {stage.x, stage.y, -10});
  auto& c = cam.AddComponent<eng::Camera>();
  c.orthographic = true;
  c.orthographicSize = 5;
  c.depth = -1;
  AddSound(e, cam);
  bi.bonusCamera = &c;
  bi.fadeObjects = {eng::Ref<eng::SpriteRenderer>(&fade)};
}

// --- screen UI: panels and the buttons beside the slot ---------------------------------

eng::UiText& AddUiText(eng::GameObject& go, int fontSize, eng::Color color = eng::Color::White()) {
  auto& t = go.AddComponent<eng::UiText>();
  t.fontSize = fontSize;
  t.color = color;
  t.alignment = eng::TextAnchor::MiddleCenter;
  t.raycastTarget = false;  // a caption never takes a press from its button
  return t;
}

// A screen button that runs the machine's operation `op` when clicked.
eng::Button& AddUiButton(eng::GameObject& go, OrventSlots& m, const std::string& art, const std::string& op) {
  auto& image = go.AddComponent<eng::Image>();
  image.sprite = eng::Sprite(art);
  auto& button = go.AddComponent<eng::Button>();
  button.transition = eng::Button::Transition::SpriteSwap;
  button.pressedSprite = eng::Sprite(art + "_down");
  button.onClick.AddListener([machine = eng::Ref<OrventSlots>(&m), op] {
    if (OrventSlots* slot = machine.get()) slot->Invoke(op);
  });
  return button;
}

struct PanelKey {
  const char* name;
  eng::Ref<eng::GameObject> OrventSlots::*field;
};
constexpr PanelKey kPanels[] = {
    {"QuitPanel", &OrventSlots::QuitPanel},         {"NoInternetPanel", &OrventSlots::NoInternetPanel},
    {"RateUsPanel", &OrventSlots::RateUsPanel},     {"OutOfMoneyPanel", &OrventSlots::isOutofMoney},
    {"DoubleWinPanel", &OrventSlots::DoubleWinPanel}, {"BoostPanel", &OrventSlots::boostPanel},
    {"MenuPanel", &OrventSlots::MenuPanel},         {"InfoPanel", &OrventSlots::InfoPanel},
    {"TriplePayoutPanel", &OrventSlots::TriplePayoutPanel}, {"BonusSpinPanel", &OrventSlots::BonusSpinPanel},
};

void BuildPanels(eng::Engine& e, OrventSlots& m, const JsonField& layout) {
  const JsonField panels = layout["panels"];
  const eng::Vec2 size = Vec2Of(layout["panelSize"], 1);
  const eng::Vec2 offset = Vec2Of(layout["panelOffset"]);
  const eng::Vec2 mid{0.5f, 0.5f};
  // Later in the hierarchy draws on top: the panels come after the slot's own screen buttons.
  eng::GameObject& canvas = Make(e, "PanelCanvas");
  for (const PanelKey& key : kPanels) {
    const JsonField p = panels[key.name];
    eng::GameObject& panel = Make(e, key.name, &canvas.transform());
    AddRect(panel, mid, offset, size);
    panel.AddComponent<eng::Image>().sprite = eng::Sprite(ArtName(p["art"]));
    if (const std::string body = p["body"].String(); !body.empty()) {
      eng::GameObject& text = Make(e, "Body", &panel.transform());
      AddRect(text, mid, offset + eng::Vec2{0, 35}, {size.x - 80, size.y * 0.45f});
      AddUiText(text, 21).text = body;
    }
    const JsonField buttons = p["buttons"];
    for (size_t i = 0; i < buttons.Size(); ++i) {
      const JsonField b = buttons.At(i);
      const std::string op = b["op"].String();
      const std::string name = b.Has("name") ? b["name"].String() : op + "Button";
      eng::GameObject& go = Make(e, name, &panel.transform());
      const eng::Vec2 bSize = Vec2Of(b["size"], 1);
      const eng::Vec2 at = offset + Vec2Of(b["at"]);
      AddRect(go, mid, at, bSize);
      AddUiButton(go, m, ArtName(b["sprite"]), op);
      if (b.Has("caption")) {
        eng::GameObject& caption = Make(e, name + "Caption", &go.transform());
        AddRect(caption, mid, at + eng::Vec2{0, 3}, bSize);
        eng::UiText& t = AddUiText(caption, 19);
        t.text = b["caption"].String();
        t.fontStyle = eng::FontStyle::Bold;
      }
    }
    if (const auto texts = p.Optional("texts")) {
      for (size_t i = 0; i < texts->Size(); ++i) {
        const JsonField t = texts->At(i);
        eng::GameObject& go = Make(e, t["name"].String(), &panel.transform());
        AddRect(go, mid, offset + Vec2Of(t["at"]), Vec2Of(t["size"], 1));
        AddUiText(go, t["fontSize"].Int(1, 200)).fontStyle = eng::FontStyle::Bold;
      }
    }
    m.*key.field = Hidden(panel);
  }

  const JsonField st = layout["soundToggle"];
  m.OnOff = {eng::Sprite(ArtName(st["onSprite"])), eng::Sprite(ArtName(st["offSprite"]))};
  if (eng::GameObject* menu = m.MenuPanel.get()) {
    if (eng::Transform* t = menu->transform().Find("ONOFF")) m.ONOFF = t->gameObject().GetComponent<eng::Image>();
    if (eng::Transform* t = menu->transform().Find("OnOffText")) m.OnOffText = t->gameObject().GetComponent<eng::UiText>();
  }
  if (eng::GameObject* triple = m.TriplePayoutPanel.get())
    if (eng::Transform* t = triple->transform().Find("TripleXButton")) m.TripleXButton = t->gameObject().GetComponent<eng::Button>();
}

// The screen buttons beside the slot: the menu and the triple payout with
// its charges and timer. They belong to the slot's button group.
void BuildHud(eng::Engine& e, OrventSlots& m, const JsonField& layout, eng::GameObject& menu) {
  const JsonField hud = layout["hud"];
  auto rect = [&](eng::GameObject& go, const JsonField& f) {
    AddRect(go, Vec2Of(f["anchor"], 0), Vec2Of(f["at"]), Vec2Of(f["size"], 1));
  };
  eng::GameObject& menuButton = Make(e, "MenuButton", &menu.transform());
  rect(menuButton, hud["menu"]);
  AddUiButton(menuButton, m, ArtName(hud["menu"]["sprite"]), "MenuOn");

  const JsonField tx = layout["tripleX"];
  m.TriplexTimer = {eng::Sprite(ArtName(tx["idleSprite"])), eng::Sprite(ArtName(tx["runningSprite"]))};
  eng::GameObject& open = Make(e, "TripleX", &menu.transform());
  rect(open, hud["tripleX"]);
  m.TripleX = &AddUiButton(open, m, m.TriplexTimer[0].name, "TriplePayoutOn");
  m.TripleX->transition = eng::Button::Transition::ColorTint;
  m.TripleButtonImage = open.GetComponent<eng::Image>();
  m.TripleButtonImage->sprite = m.TriplexTimer[0];
  // A gentle pulse asks for attention while the boost is idle.
  auto& animator = open.AddComponent<eng::Animator>();
  eng::AnimationClip pulse;
  pulse.name = "Pulse";
  pulse.length = 1.2f;
  pulse.wrapMode = eng::WrapMode::Loop;
  for (eng::AnimationCurve* axis : {&pulse.localScale.x, &pulse.localScale.y}) {
    axis->AddKey(0, 1);
    axis->AddKey(0.6f, 1.1f);
    axis->AddKey(1.2f, 1);
  }
  animator.AddState("Pulse", pulse);
  m.animatorTripleX = &animator;

  eng::GameObject& charges = Make(e, "TripleBrText", &menu.transform());
  rect(charges, hud["tripleCharges"]);
  m.TripleBrText = &AddUiText(charges, 18, {1, 0.9f, 0.3f, 1});
  m.TripleBrText->fontStyle = eng::FontStyle::Bold;

  eng::GameObject& timer = Make(e, "TripleTimerText", &menu.transform());
  rect(timer, hud["tripleTimer"]);
  m.TripleTimerText = &AddUiText(timer, 18);
  timer.SetActive(false);
}

// The paytable page: the special symbols' rules and the amount rows, over
// the slot while it is open. The labels are found by name at start.
eng::GameObject& BuildPaytablePage(eng::Engine& e, OrventSlots& m, const JsonField& layout) {
  const JsonField pt = layout["paytable"];
  const eng::Vec3 at = Vec3Of(pt["position"]);
  const int fontSize = pt["fontSize"].Int(1, 200);
  eng::GameObject& page = Make(e, "PaytableBack", nullptr, at);
  AddImage(page, ArtName(pt["sprite"]), Vec2Of(pt["size"], 0), kPaytableOrder);
  const float z = at.z - 0.1f;
  auto place = [&](const std::string& name, eng::Vec2 p) -> eng::GameObject& {
    return Make(e, name, &page.transform(), {p.x, p.y, z});
  };
  const JsonField texts = pt["texts"];
  for (const char* name : {"WildText", "ScatterText", "BonusText"})
    AddLabel(place(name, Vec2Of(texts[name])), fontSize, kPaytableOrder + 1);
  const JsonField icons = pt["icons"];
  for (size_t i = 0; i < icons.Size(); ++i) {
    const JsonField ic = icons.At(i);
    const float s = ic.At(2).Float(0, 10);
    AddImage(place("PaytableIcon " + std::to_string(i), Vec2Of(ic.At(1))), ArtName(ic.At(0)), {s, s}, kPaytableOrder + 1);
  }
  const JsonField wild = pt["wild"];
  const eng::Vec2 wildAt = Vec2Of(wild["position"]);
  const float cell = wild["cell"].Float(0, 10);
  const JsonField pieces = wild["sprites"];
  for (size_t i = 0; i < pieces.Size(); ++i) {
    const float y = wildAt.y + (static_cast<float>(pieces.Size()) * 0.5f - 0.5f - static_cast<float>(i)) * cell;
    AddImage(place("PaytableWild " + std::to_string(i), {wildAt.x, y}), ArtName(pieces.At(i)), {cell, cell},
             kPaytableOrder + 1);
  }
  const JsonField rows = pt["rows"];
  const float iconSize = pt["iconSize"].Float(0, 10);
  for (size_t i = 0; i < rows.Size(); ++i) {
    const JsonField r = rows.At(i);
    AddLabel(place(r["name"].String(), Vec2Of(r["at"])), fontSize + 2, kPaytableOrder + 1).fontStyle =
        eng::FontStyle::Bold;
    const int icon = r["icon"].Int(-1, 1000);
    if (icon >= 0 && static_cast<size_t>(icon) < m.iconInfo.size()) {
      eng::Sprite s = m.iconInfo[static_cast<size_t>(icon)].sprite;
      s.size = {iconSize, iconSize};
      eng::GameObject& go = place(r["name"].String() + "Icon", Vec2Of(r["iconAt"]));
      auto& image = go.AddComponent<eng::SpriteRenderer>();
      image.sprite = s;
      image.sortingOrder = kPaytableOrder + 1;
    }
  }
  return page;
}

// The profile's displays, sized and placed for this screen. The profile
// object is created where the machine stands, so its displays are placed
// relative to it.
eng::Template ProfileTemplate(const JsonField& bar, eng::Vec3 machineAt) {
  UserDataTemplateConfig config;
  config.coinInfoPosition = Vec3Of(bar["coinInfo"]) - machineAt;
  config.levelInfoPosition = Vec3Of(bar["levelInfo"]) - machineAt;
  config.expInfoPosition = Vec3Of(bar["expInfo"]) - machineAt;
  config.labelCharacterSize = bar["characterSize"].Float(0.001f, 10);
  config.labelSortingOrder = kBarTextOrder;
  config.expBarSprite = ArtName(bar["expBarSprite"]);
  config.expBarBackSprite = ArtName(bar["expBarBack"]);
  return UserDataTemplate(config);
}

void BuildScene(eng::Engine& e, const Content& content) {
  const MachineContent& c = content.machine;
  const JsonField layout = JsonField(content.layoutDoc, content.layoutFile, "")["scene"];

  // Layout values are read first so a bad one stops before anything exists.
  const JsonField camF = layout["camera"];
  const JsonField bgF = layout["background"];
  const JsonField banners = layout["banners"];
  const JsonField indicators = layout["indicators"];
  const JsonField particles = layout["particles"];
  const JsonField music = layout["music"];
  const JsonField barF = layout["profileBar"];
  gCharacterSize = layout["text"]["characterSize"].Float(0.001f, 10);
  const eng::Vec3 camAt = Vec3Of(camF["position"]);

  if (!e.FindTemplate(kUserDataTemplateName)) e.RegisterTemplate(ProfileTemplate(barF, camAt));

  eng::GameObject& bg = Make(e, bgF["name"].String(), nullptr, Vec3Of(bgF["position"]));
  eng::SpriteRenderer& bgImage = AddImage(bg, ArtName(bgF["sprite"]), Vec2Of(bgF["size"], 0), kBackgroundOrder);

  eng::GameObject& cam = Make(e, camF["name"].String(), nullptr, camAt);
  cam.tag = "MainCamera";
  auto& camera = cam.AddComponent<eng::Camera>();
  camera.orthographic = true;
  camera.orthographicSize = camF["orthographicSize"].Float(0.1f, 100);
  AddSound(e, cam);  // the machine's own sound player
  cam.AddComponent<Paytable>();
  auto& m = cam.AddComponent<OrventSlots>();
  ConfigureMachine(m, c);
  m.prefabUserData = e.FindTemplate(kUserDataTemplateName);
  m.freeSpinBackgroundImage = eng::Sprite(ArtName(bgF["freeSpinSprite"]), Vec2Of(bgF["size"], 0));

  eng::SpriteRenderer& frameImage = BuildReelWindow(e, layout, bgImage);
  BuildPaylines(e, m, c, layout);

  eng::GameObject& bar = Make(e, "ProfileBar", nullptr, Vec3Of(barF["position"]));
  AddImage(bar, ArtName(barF["sprite"]), Vec2Of(barF["size"], 0), kBarOrder);
  const JsonField barIcons = barF["icons"];
  for (size_t i = 0; i < barIcons.Size(); ++i) {
    const JsonField ic = barIcons.At(i);
    const eng::Vec2 p = Vec2Of(ic.At(1));
    const float s = ic.At(2).Float(0, 10);
    AddImage(Make(e, "ProfileIcon " + std::to_string(i), nullptr, {p.x, p.y, 0.9f}), ArtName(ic.At(0)), {s, s}, kBarTextOrder);
  }

  eng::GameObject& paytablePage = BuildPaytablePage(e, m, layout);
  eng::GameObject& menu = Make(e, "ButtonsMenu");
  m.ButtonsMenu = menu;
  BuildButtons(e, m, layout, menu, paytablePage);
  // The lit pictures of the double-up (8) and collect-bonus (9) buttons take their button's size.
  auto litFor = [&m](const JsonField& art, size_t button) {
    eng::Sprite lit(ArtName(art));
    if (button < m.buttonInfo.size() && m.buttonInfo[button].buttonUp.valid())
      lit.size = m.buttonInfo[button].buttonUp.size;
    return lit;
  };
  m.winBetButtonUpLight = litFor(layout["winBetButtonUpLight"], 8);
  m.collectBonusButtonUpLight = litFor(layout["collectBonusButtonUpLight"], 9);
  BuildDisplays(e, m, layout);

  eng::GameObject& info = Make(e, "InfoWord", nullptr, Vec3Of(layout["infoWord"]["position"]));
  AddLabel(info, layout["infoWord"]["fontSize"].Int(1, 200)).fontStyle = eng::FontStyle::Bold;
  m.infoWord = info;

  {
    const eng::Vec2 size = Vec2Of(banners["size"], 0);
    const int fontSize = banners["fontSize"].Int(1, 200);
    // The number sits on the banner's plaque, a little below its middle.
    const eng::Vec3 plaque{0, -0.187f * size.y, -0.1f};
    auto numberOn = [&](eng::GameObject& banner, const char* name) -> eng::TextLabel& {
      eng::TextLabel& l = AddLabel(Make(e, name, &banner.transform(), banner.transform().position() + plaque), fontSize,
                                   kBannerOrder + 1);
      l.fontStyle = eng::FontStyle::Bold;
      l.color = {1, 0.86f, 0.3f, 1};
      return l;
    };
    eng::GameObject& big = Hidden(Banner(e, banners["bigWin"], "BigWin", size));
    m.bigWin = big;
    m.bigWinText = &numberOn(big, "BigWinText");
    // Five of a kind writes the win on its plaque.
    eng::GameObject& five = Hidden(Banner(e, banners["fiveOfKind"], "FiveOfKind", size));
    m.fiveOfKind = five;
    numberOn(five, "Amount");
    // The big win offers its skip below the plaque once it has run a while.
    {
      eng::GameObject& skip = Make(e, "Tap To Skip", &big.transform(), big.transform().position() + eng::Vec3{0, -0.42f * size.y, -0.1f});
      eng::TextLabel& l = AddLabel(skip, fontSize / 2, kBannerOrder + 1);
      l.text = "tap to skip";
      Hidden(skip);
    }
    eng::GameObject& free = Hidden(Banner(e, banners["bigFreeSpins"], "BigFreeSpins", size));
    m.bigFreeSpins = free;
    m.numOfSpins = &numberOn(free, "NumOfSpins");
    eng::GameObject& level = Hidden(Banner(e, banners["nextLevel"], "NextLevel", size));
    AddSound(e, level, eng::AudioClip{ArtName(layout["levelUpSound"]["clip"]), layout["levelUpSound"]["length"].Float(0, 60)});
    // The reward line's markup is written for the bitmap font's size of 8.
    numberOn(level, "Level Text").markupSizeReference = 8;
    m.nextLevel = level;
  }
  {
    const eng::Vec2 size = Vec2Of(indicators["size"], 0);
    const int fontSize = indicators["fontSize"].Int(1, 200);
    m.doubleWinIdicator = Hidden(Banner(e, indicators["doubleWin"], "DoubleWinIndicator", size, kButtonOrder));
    m.tripleWinIdicator = Hidden(Banner(e, indicators["tripleWin"], "TripleWinIndicator", size, kButtonOrder));
    eng::GameObject& counter = Banner(e, indicators["scatterCounter"], "ScatterCounter", size * 0.7f, kButtonOrder);
    m.scatterObject = counter;
    m.scatterCountObject = &AddLabel(
        Make(e, "ScatterCount", &counter.transform(), counter.transform().position() + eng::Vec3{size.x * 0.75f, 0, -0.1f}),
        fontSize + 6);
    for (auto [key, name, field] : {std::tuple{"bonusTimer", "BonusTimer", &OrventSlots::bonusTimerObject},
                                    std::tuple{"scatterTimer", "ScatterTimer", &OrventSlots::scatterTimerObject}}) {
      eng::GameObject& t = Make(e, name, nullptr, Vec3Of(indicators[key]["position"]));
      AddLabel(t, fontSize);
      m.*field = Hidden(t);
    }
  }
  {
    // Coins rain from the top of the screen over the reels while a win counts up.
    eng::GameObject& shower = Make(e, "CoinShower", nullptr, {0.155f, 5.3f, -2});
    m.coinShower = &AddParticles(shower, ArtName(particles["coinShower"]), true, true);
    m.coinShower->sortingOrder = kEffectOrder;
    m.coinShower->startAngle = 270;
    m.coinShower->spreadAngle = 70;
    m.coinShower->startSpeed = 3;
    m.coinShower->gravityModifier = 0.25f;
    m.coinShower->startLifetime = 2.5f;
    m.coinShower->startSize = 0.3f;
    m.coinShower->emission().rateOverTime = 30;
    eng::GameObject& burst = Make(e, "SendDiamonds", nullptr, {0.155f, -2.4f, -2});
    m.sendDiamonds = &AddParticles(burst, ArtName(particles["sendDiamonds"]), false, false);
    m.sendDiamonds->duration = 0.5f;
    m.sendDiamonds->sortingOrder = kEffectOrder;
    m.sendDiamonds->emission().rateOverTime = 0;
    m.sendDiamonds->emission().bursts = {{0, 20}};
    eng::GameObject& fire = Make(e, "FreeSpinFire", nullptr, {0.155f, -1.5f, -2});
    AddParticles(fire, ArtName(particles["freeSpinFire"]), true, true).sortingOrder = kEffectOrder;
    m.freeSpinfire = Hidden(fire);
  }
  {
    m.specialAudio = &AddSound(e, Make(e, "SpecialAudio"));
    m.bonusSymbolAudio = &AddSound(e, Make(e, "BonusSymbolAudio"), ClipOf(layout["bonusSymbolSound"]));
    m.backgroundSpinAudio = &AddSound(e, Make(e, "SpinMusic"), ClipOf(music["spin"]), true);
    m.freeSpinAudioClip = ClipOf(music["freeSpins"]);
  }
  BuildHud(e, m, layout, menu);
  BuildPanels(e, m, layout);
  BuildChestGame(e, m, layout, frameImage);

  cam.GetComponent<Paytable>()->paytableBack = Hidden(paytablePage);
}

}  // namespace

MachineContent LoadPlomvaleMachine(eng::Engine& engine, const PlomvaleSceneOptions& options) {
  return LoadContent(engine, options).machine;
}

void RegisterPlomvaleScene(eng::Engine& engine, PlomvaleSceneOptions options) {
  // The content is read and checked before the old scene goes: a bad file
  // leaves the scene that is running.
  engine.RegisterPreparedScene(kPlomvaleSceneName, [options](eng::Engine& e) -> eng::SceneBuilder {
    auto content = std::make_shared<const Content>(LoadContent(e, options));
    return [content](eng::Engine& en) { BuildScene(en, *content); };
  });
}

}  // namespace slots
