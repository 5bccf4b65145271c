#include "slot_engine/plomvale_scene.hpp"

#include <algorithm>
#include <optional>
#include <string>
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

eng::TextLabel& AddLabel(eng::GameObject& go, int fontSize) {
  auto& l = go.AddComponent<eng::TextLabel>();
  l.fontSize = fontSize;
  l.anchor = eng::TextAnchor::MiddleCenter;
  l.alignment = eng::TextAlignment::Center;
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
  // until the line is shown.
  eng::GameObject& root = Make(e, "Paylines");
  li.lineInfo.clear();
  for (size_t i = 0; i < c.lines.size(); ++i) {
    const LineContent& lc = c.lines[i];
    LineInfo line;
    line.LineNumbers = {lc.rows[0], lc.rows[1], lc.rows[2], lc.rows[3], lc.rows[4]};
    line.lineBoxPosition = {lc.lineBoxPosition[0], lc.lineBoxPosition[1], lc.lineBoxPosition[2]};
    line.thisColor = {lc.thisColor[0], lc.thisColor[1], lc.thisColor[2], lc.thisColor[3]};
    eng::GameObject& go = Make(e, "Line " + std::to_string(i + 1), &root.transform());
    go.AddComponent<eng::LineRenderer>().material.color = line.thisColor;
    for (int s = 0; s < rules::kNumReels; ++s)
      Make(e, "Segment " + std::to_string(s), &go.transform()).AddComponent<eng::LineRenderer>();
    go.SetActive(false);
    line.lineParent = go;
    li.lineInfo.push_back(std::move(line));
  }
}

void BuildButtons(eng::Engine& e, OrventSlots& m, const JsonField& layout, eng::GameObject& menu) {
  const JsonField list = layout["buttons"];
  m.buttonInfo.clear();
  for (size_t i = 0; i < list.Size(); ++i) {
    const JsonField b = list.At(i);
    eng::GameObject& go = Make(e, b["name"].String(), &menu.transform(), Vec3Of(b["position"]));
    const eng::Vec2 size = Vec2Of(b["size"], 0);
    AddImage(go, ArtName(b["sprite"]), size, 5);
    auto& hit = go.AddComponent<eng::BoxCollider>();
    hit.size = {size.x, size.y, 0.2f};
    ButtonInfo info;
    info.sprite = go;
    info.buttonUp = eng::Sprite(ArtName(b["sprite"]), size);
    info.buttonDown = eng::Sprite(ArtName(b["pressedSprite"]), size);
    info.functionType = ButtonTypeOf(b["functionType"]);
    m.buttonInfo.push_back(std::move(info));
  }
}

void BuildDisplays(eng::Engine& e, OrventSlots& m, const JsonField& layout) {
  const JsonField list = layout["displays"];
  m.displayInfo.clear();
  for (size_t i = 0; i < list.Size(); ++i) {
    const JsonField d = list.At(i);
    eng::GameObject& go = Make(e, d["name"].String(), nullptr, Vec3Of(d["position"]));
    DisplayInfo info;
    info.textObject = &AddLabel(go, 14);
    info.functionType = DisplayTypeOf(d["functionType"]);
    m.displayInfo.push_back(info);
  }
}

// A banner object with its art and, when named, a text label child.
eng::GameObject& Banner(eng::Engine& e, const JsonField& f, const std::string& name, eng::Vec2 size) {
  eng::GameObject& go = Make(e, name, nullptr, Vec3Of(f["position"]));
  AddImage(go, ArtName(f["sprite"]), size, 20);
  return go;
}

void BuildChestGame(eng::Engine& e, OrventSlots& m, const JsonField& layout, eng::SpriteRenderer& fade) {
  const JsonField cg = layout["chestGame"];
  BonusInfo& bi = m.bonusInfo;
  m.openChest = eng::Sprite(ArtName(cg["openSprite"]), {0.8f, 0.8f});
  const eng::Sprite closed(ArtName(cg["closedSprite"]), {0.8f, 0.8f});

  eng::GameObject& word = Make(e, "BonusText", nullptr, {0.155f, 0.425f, -3});
  AddImage(word, "banner_bonus", {4, 1.2f}, 25);
  eng::AnimationClip show;
  show.name = "ShowBonusWord";
  show.length = 3;
  word.AddComponent<eng::Animation>().AddClip(show);
  word.GetComponent<eng::Animation>()->playAutomatically = false;
  bi.bonusText = word;

  const eng::Vec3 stage = Vec3Of(cg["cameraPosition"]);
  eng::GameObject& back = Make(e, "BonusBackground", nullptr, {stage.x, stage.y, 5});
  AddImage(back, "paytable_bg", {6, 10.24f}, -5);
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
  bi.bonusAmountText = &AddLabel(picksLeft, 20);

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
    image.enabled = false;
    auto& hit = chest.AddComponent<eng::BoxCollider>();
    hit.size = {0.8f, 0.8f, 0.2f};
    hit.enabled = false;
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

void BuildScreenUi(eng::Engine& e, OrventSlots& m, const JsonField& layout) {
  eng::GameObject& canvas = Make(e, "Canvas");
  const JsonField tx = layout["tripleX"];
  m.TriplexTimer = {eng::Sprite(ArtName(tx["idleSprite"])), eng::Sprite(ArtName(tx["runningSprite"]))};

  eng::GameObject& open = Make(e, "TripleX", &canvas.transform());
  AddRect(open, {1, 1}, {-60, -150}, {90, 90});
  open.AddComponent<eng::Image>().sprite = m.TriplexTimer[0];
  m.TripleX = &open.AddComponent<eng::Button>();
  m.animatorTripleX = &open.AddComponent<eng::Animator>();
  m.TripleButtonImage = open.GetComponent<eng::Image>();

  eng::GameObject& use = Make(e, "TripleXButton", &m.TriplePayoutPanel->transform());
  AddRect(use, {0.5f, 0.5f}, {0, -120}, {220, 70});
  use.AddComponent<eng::Image>().sprite = eng::Sprite("btn_generic");
  m.TripleXButton = &use.AddComponent<eng::Button>();

  eng::GameObject& timer = Make(e, "TripleTimerText", &canvas.transform());
  AddRect(timer, {1, 1}, {-60, -210}, {120, 30});
  m.TripleTimerText = &timer.AddComponent<eng::UiText>();
  timer.SetActive(false);

  eng::GameObject& charges = Make(e, "TripleBrText", &canvas.transform());
  AddRect(charges, {1, 1}, {-20, -110}, {40, 30});
  m.TripleBrText = &charges.AddComponent<eng::UiText>();

  const JsonField st = layout["soundToggle"];
  m.OnOff = {eng::Sprite(ArtName(st["onSprite"])), eng::Sprite(ArtName(st["offSprite"]))};
  eng::GameObject& onoff = Make(e, "ONOFF", &m.MenuPanel->transform());
  AddRect(onoff, {0.5f, 0.5f}, {-60, 40}, {80, 80});
  m.ONOFF = &onoff.AddComponent<eng::Image>();
  m.ONOFF->sprite = m.OnOff[0];
  eng::GameObject& onoffText = Make(e, "OnOffText", &m.MenuPanel->transform());
  AddRect(onoffText, {0.5f, 0.5f}, {40, 40}, {80, 40});
  m.OnOffText = &onoffText.AddComponent<eng::UiText>();
}

void BuildScene(eng::Engine& e, const Content& content) {
  const MachineContent& c = content.machine;
  const JsonField layout = JsonField(content.layoutDoc, content.layoutFile, "")["scene"];

  if (!e.FindTemplate(kUserDataTemplateName)) e.RegisterTemplate(UserDataTemplate());

  // Layout values are read first so a bad one stops before anything exists.
  const JsonField camF = layout["camera"];
  const JsonField bgF = layout["background"];
  const JsonField frameF = layout["reelFrame"];
  const JsonField banners = layout["banners"];
  const JsonField indicators = layout["indicators"];
  const JsonField panels = layout["panels"];
  const JsonField particles = layout["particles"];
  const JsonField music = layout["music"];
  const eng::Vec3 panelAt = Vec3Of(layout["panelPosition"]);

  eng::GameObject& bg = Make(e, bgF["name"].String(), nullptr, Vec3Of(bgF["position"]));
  AddImage(bg, ArtName(bgF["sprite"]), Vec2Of(bgF["size"], 0), -10);

  eng::GameObject& cam = Make(e, camF["name"].String(), nullptr, Vec3Of(camF["position"]));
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

  eng::GameObject& frame = Make(e, "ReelFrame", nullptr, Vec3Of(frameF["position"]));
  auto& frameImage = AddImage(frame, ArtName(frameF["sprite"]), Vec2Of(frameF["size"], 0), -1);

  BuildPaylines(e, m, c, layout);

  eng::GameObject& menu = Make(e, "ButtonsMenu");
  m.ButtonsMenu = menu;
  BuildButtons(e, m, layout, menu);
  m.winBetButtonUpLight = eng::Sprite(ArtName(layout["winBetButtonUpLight"]));
  m.collectBonusButtonUpLight = eng::Sprite(ArtName(layout["collectBonusButtonUpLight"]));
  BuildDisplays(e, m, layout);

  eng::GameObject& info = Make(e, "InfoWord", nullptr, Vec3Of(layout["infoWord"]["position"]));
  AddLabel(info, 14);
  m.infoWord = info;

  {
    eng::GameObject& big = Hidden(Banner(e, banners["bigWin"], "BigWin", {4, 2}));
    m.bigWin = big;
    m.bigWinText = &AddLabel(Make(e, "BigWinText", &big.transform(), big.transform().position() + eng::Vec3{0, -0.5f, -0.1f}), 24);
    m.fiveOfKind = Hidden(Banner(e, banners["fiveOfKind"], "FiveOfKind", {4, 2}));
    eng::GameObject& free = Hidden(Banner(e, banners["bigFreeSpins"], "BigFreeSpins", {4, 2}));
    m.bigFreeSpins = free;
    m.numOfSpins = &AddLabel(Make(e, "NumOfSpins", &free.transform(), free.transform().position() + eng::Vec3{0, -0.5f, -0.1f}), 28);
    eng::GameObject& level = Hidden(Banner(e, banners["nextLevel"], "NextLevel", {4, 2}));
    AddSound(e, level, eng::AudioClip{ArtName(layout["levelUpSound"]["clip"]), layout["levelUpSound"]["length"].Float(0, 60)});
    AddLabel(Make(e, "Level Text", &level.transform(), level.transform().position() + eng::Vec3{0, -0.3f, -0.1f}), 24);
    m.nextLevel = level;
  }
  {
    m.doubleWinIdicator = Hidden(Banner(e, indicators["doubleWin"], "DoubleWinIndicator", {0.9f, 0.45f}));
    m.tripleWinIdicator = Hidden(Banner(e, indicators["tripleWin"], "TripleWinIndicator", {0.9f, 0.45f}));
    eng::GameObject& counter = Banner(e, indicators["scatterCounter"], "ScatterCounter", {1.4f, 0.45f});
    m.scatterObject = counter;
    m.scatterCountObject = &AddLabel(Make(e, "ScatterCount", &counter.transform(), counter.transform().position() + eng::Vec3{0.3f, 0, -0.1f}), 16);
    eng::GameObject& bonusTimer = Make(e, "BonusTimer", nullptr, Vec3Of(indicators["bonusTimer"]["position"]));
    AddLabel(bonusTimer, 12);
    m.bonusTimerObject = Hidden(bonusTimer);
    eng::GameObject& scatterTimer = Make(e, "ScatterTimer", nullptr, Vec3Of(indicators["scatterTimer"]["position"]));
    AddLabel(scatterTimer, 12);
    m.scatterTimerObject = Hidden(scatterTimer);
  }
  {
    auto panel = [&](const char* key) -> eng::GameObject& {
      eng::GameObject& go = Make(e, key, nullptr, panelAt);
      AddImage(go, ArtName(panels[key]), {4.6f, 5.2f}, 40);
      return Hidden(go);
    };
    m.QuitPanel = panel("QuitPanel");
    m.NoInternetPanel = panel("NoInternetPanel");
    m.RateUsPanel = panel("RateUsPanel");
    m.isOutofMoney = panel("OutOfMoneyPanel");
    m.DoubleWinPanel = panel("DoubleWinPanel");
    m.boostPanel = panel("BoostPanel");
    m.MenuPanel = panel("MenuPanel");
    m.InfoPanel = panel("InfoPanel");
    m.TriplePayoutPanel = panel("TriplePayoutPanel");
    m.BonusSpinPanel = panel("BonusSpinPanel");
  }
  {
    eng::GameObject& shower = Make(e, "CoinShower", nullptr, {0.155f, 4, -2});
    m.coinShower = &AddParticles(shower, ArtName(particles["coinShower"]), true, true);
    eng::GameObject& burst = Make(e, "SendDiamonds", nullptr, {0.155f, -2.4f, -2});
    m.sendDiamonds = &AddParticles(burst, ArtName(particles["sendDiamonds"]), false, false);
    m.sendDiamonds->duration = 0.5f;
    m.sendDiamonds->emission().rateOverTime = 0;
    m.sendDiamonds->emission().bursts = {{0, 20}};
    eng::GameObject& fire = Make(e, "FreeSpinFire", nullptr, {0.155f, -1.5f, -2});
    AddParticles(fire, ArtName(particles["freeSpinFire"]), true, true);
    m.freeSpinfire = Hidden(fire);
  }
  {
    m.specialAudio = &AddSound(e, Make(e, "SpecialAudio"));
    m.bonusSymbolAudio = &AddSound(e, Make(e, "BonusSymbolAudio"), ClipOf(layout["bonusSymbolSound"]));
    m.backgroundSpinAudio = &AddSound(e, Make(e, "SpinMusic"), ClipOf(music["spin"]), true);
    m.freeSpinAudioClip = ClipOf(music["freeSpins"]);
  }
  BuildScreenUi(e, m, layout);
  BuildChestGame(e, m, layout, frameImage);

  eng::GameObject& paytableBack = Make(e, "PaytableBack", nullptr, {0.155f, 0, -5});
  AddImage(paytableBack, "paytable_bg", {5.6f, 9}, 50);
  cam.GetComponent<Paytable>()->paytableBack = Hidden(paytableBack);
}

}  // namespace

MachineContent LoadPlomvaleMachine(eng::Engine& engine, const PlomvaleSceneOptions& options) {
  return LoadContent(engine, options).machine;
}

void RegisterPlomvaleScene(eng::Engine& engine, PlomvaleSceneOptions options) {
  engine.RegisterScene(kPlomvaleSceneName, [options](eng::Engine& e) {
    // Objects that were there before (the profile, kept across loads).
    std::vector<eng::ObjectId> kept;
    for (eng::GameObject* go : e.AllObjects()) kept.push_back(go->id());
    try {
      const Content content = LoadContent(e, options);
      BuildScene(e, content);
    } catch (const eng::ContentError& err) {
      // A half-built scene must not wake up: remove what was made.
      for (eng::GameObject* go : e.AllObjects())
        if (!go->transform().parent() && std::find(kept.begin(), kept.end(), go->id()) == kept.end())
          e.DestroyImmediate(go);
      e.log().Error(std::string("Plomvale: ") + err.what());
      throw;
    }
  });
}

}  // namespace slots
