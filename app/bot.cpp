/*
 * Plays the game at random through injected input and checks after each frame that the money, the
 * ledger and the scenes still obey the rules. RunBot opens a session, lets one Bot look at it
 * before a frame, then runs that frame, so a press chosen in Step is answered by the frame that
 * follows. Step runs CheckMoney, then CheckScene, and acts only if both pass. The two checks share
 * the count of bonus returns: CheckScene raises it, CheckMoney measures trip credits against it.
 * When the game quits, a new session opens on the same folder and the same Bot moves over to it.
 */
#include "app/bot.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <set>

#include <fmt/format.h>

#include "app/game_session.hpp"
#include "platform/backend/headless/headless_runner.hpp"
#include "platform/engine/behaviour.hpp"
#include "platform/engine/camera.hpp"
#include "platform/engine/gui.hpp"
#include "platform/engine/ledger.hpp"
#include "platform/engine/physics.hpp"
#include "platform/engine/settings.hpp"
#include "platform/engine/ui_components.hpp"
#include "profile/coin_kind.hpp"
#include "profile/user_data.hpp"

namespace slots {
namespace {

// The scenes a trip leads to; their return to the slot may bring one credit.
bool IsBonusScene(const std::string& s) {
  // Blackjack belongs here because CheckMoney counts GambleReturn rows along with TripCredit rows,
  // so leaving that scene has to add a return as well.
  return s == "demo" || s == "memorygame_qx" || s == "demoDice" || s == "HorseRaceGame" || s == "Blackjack";
}

// Gives the first live profile, or null when there is none; CheckMoney then skips the balance
// tests but still checks the ledger.
UserData* FindProfile(eng::Engine& e) {
  for (eng::GameObject* go : e.AllObjects())
    if (auto* u = go->GetComponent<UserData>(); u && go->alive()) return u;
  return nullptr;
}

std::string Name(const eng::GameObject& go) { return go.name; }

}  // namespace

std::string BotFailure::Describe() const {
  std::string s = fmt::format("bot: rule broken at frame {} (t = {:.2f} s) in scene \"{}\": {}\n", frame, time, scene, rule);
  s += fmt::format("bot: the last {} actions, oldest first:\n", actions.size());
  for (const std::string& a : actions) s += "  " + a + "\n";
  return s;
}

Bot::Bot(eng::Engine& engine, uint64_t seed) : e_(&engine), rng_(seed ^ 0x9e3779b97f4a7c15ULL) {}

void Bot::Relaunched(eng::Engine& engine) {
  e_ = &engine;
  // With -1 here and in ledgerRowsSeen_, the next CheckScene takes the current scene as freshly
  // loaded, and the next CheckMoney only notes the ledger's length instead of counting old rows as
  // new credits. Credited trips and totals stay, so a later row that credits an old trip again is
  // still caught.
  lastSceneLoads_ = -1;
  scene_.clear();
  ledgerRowsSeen_ = -1;
  inBonusScene_ = false;
  nextActionAt_ = 0;
  lastTargetSeen_ = engine.time().time;
  Record("the game quit; started again on the same data folder");
}

void Bot::Record(std::string action) {
  last_.push_back(fmt::format("frame {} t={:.2f} {}: {}", e_->time().frameCount, e_->time().time, e_->activeScene(),
                              std::move(action)));
  e_->log().Write("bot: " + last_.back());
  while (last_.size() > kActionsKept) last_.pop_front();
}

std::optional<BotFailure> Bot::Fail(std::string rule) const {
  BotFailure f;
  f.frame = e_->time().frameCount;
  f.time = e_->time().time;
  f.scene = e_->activeScene();
  f.rule = std::move(rule);
  f.actions.assign(last_.begin(), last_.end());
  return f;
}

// Collects what can be pressed now as labels and points, without pointers, so the list outlives
// the objects it names. The labels matter beyond the log: Act looks for "spin" in them to set the
// odds.
std::vector<Bot::Target> Bot::Targets() const {
  eng::Engine& e = *e_;
  std::vector<Target> out;
  const eng::Vec2 size{static_cast<float>(e.screen().width), static_cast<float>(e.screen().height)};
  auto onScreen = [&](eng::Vec2 p) { return p.x >= 0 && p.y >= 0 && p.x < size.x && p.y < size.y; };

  // An open drop-down takes the next press wherever it lands: its items are the only choice.
  for (eng::Dropdown* d : e.FindObjectsOfType<eng::Dropdown>()) {
    if (!d->isExpanded()) continue;
    for (int i = 0; i < static_cast<int>(d->options.size()); ++i) {
      const eng::Rect r = d->ItemScreenRect(i, size);
      out.push_back({fmt::format("drop-down \"{}\" item {}", Name(d->gameObject()), i), {r.x + r.width / 2, r.y + r.height / 2}});
    }
    return out;
  }

  // UI controls, where a press at their centre reaches them (not covered).
  for (eng::GameObject* go : e.HierarchyOrder()) {
    for (eng::UiElement* el : go->GetComponents<eng::UiElement>()) {
      auto* b = dynamic_cast<eng::Button*>(el);
      auto* d = dynamic_cast<eng::Dropdown*>(el);
      if (!b && !d) continue;
      if (b && !b->IsInteractable()) continue;
      if (d && !(d->interactable && d->enabled)) continue;
      const eng::Rect r = el->ScreenRect(size);
      const eng::Vec2 c{r.x + r.width / 2, r.y + r.height / 2};
      if (!onScreen(c) || e.UiElementAt(c) != el) continue;
      out.push_back({fmt::format("{} \"{}\"", b ? "button" : "drop-down", Name(*go)), c});
    }
  }

  // Objects with a collider a camera sees, where the engine's pick from that point finds them
  // (game code often raycasts the press itself, so any collider may answer one).
  auto cams = e.cameras();
  // The camera with the greatest depth is asked first, since the loop below stops at the first one
  // whose ray hits something.
  std::sort(cams.begin(), cams.end(), [](eng::Camera* a, eng::Camera* b) { return a->depth > b->depth; });
  for (eng::GameObject* go : e.HierarchyOrder()) {
    bool collider = false;
    for (eng::Collider* c : go->GetComponents<eng::Collider>()) collider |= c->enabled && !c->isTrigger;
    for (eng::Collider2D* c : go->GetComponents<eng::Collider2D>()) collider |= c->enabled;
    if (!collider) continue;
    for (eng::Camera* cam : cams) {
      const eng::Vec3 s = cam->WorldToScreenPoint(go->transform().position());
      const eng::Vec2 p{s.x, s.y};
      if (s.z <= 0 || !onScreen(p) || e.UiElementAt(p)) continue;
      const eng::Ray ray = cam->ScreenPointToRay(p);
      eng::RaycastHit h3, h2;
      const bool got3 = e.Raycast(ray, h3, cam->farClipPlane, cam->cullingMask);
      const bool got2 = e.Raycast2D(ray, h2, cam->farClipPlane, cam->cullingMask);
      if (!got3 && !got2) continue;
      // The nearer hit wins and a tie goes to the 3D one: with h3 at 5 and h2 at 7, the 3D object
      // is the one a press reaches.
      const eng::GameObject* hit = (got3 && (!got2 || h3.distance <= h2.distance)) ? h3.gameObject : h2.gameObject;
      if (hit == go) out.push_back({fmt::format("object \"{}\"", Name(*go)), p});
      // One hit settles the matter even when it is another object: this one is then covered and
      // gives no target, and lower cameras are not asked.
      break;
    }
  }

  // The immediate-mode GUI's buttons and fields of the last pass (top-left origin there).
  for (const eng::GuiDrawCommand& c : e.gui().drawList().commands) {
    if ((c.kind != eng::GuiCommandKind::Button && c.kind != eng::GuiCommandKind::TextField) || !c.enabled ||
        !c.visible())
      continue;
    const eng::Rect r = c.rect.Intersect(c.clip);
    // Only the part inside the clip counts, and y is turned over to the bottom-left origin of
    // Target: on a screen 1024 high, a button at y 100 and 40 high is pressed at 1024 - 120 = 904.
    const eng::Vec2 p{r.x + r.width / 2, size.y - (r.y + r.height / 2)};
    if (!onScreen(p)) continue;
    out.push_back({fmt::format("GUI {} \"{}\"", c.kind == eng::GuiCommandKind::Button ? "button" : "field", c.text), p});
  }
  return out;
}

// All choices draw from rng_ in a fixed order, so adding, removing or moving a draw changes
// everything a given seed does afterwards.
void Bot::Act() {
  eng::Engine& e = *e_;
  std::uniform_real_distribution<double> u01(0, 1);
  const double now = e.time().time;
  // A scene just loaded is left alone until its object count is taken.
  if (settleFrames_ > 0 || now < nextActionAt_) return;
  std::vector<Target> targets = Targets();
  if (!targets.empty()) lastTargetSeen_ = now;
  // Mostly quick presses, sometimes a pause long enough for a show to end.
  const double pause = u01(rng_) < 0.85 ? 0.15 + 1.2 * u01(rng_) : 2 + 6 * u01(rng_);
  // The pause is 0.15 to 1.35 s in about 85 of 100 cases and 2 to 8 s in the others, far below
  // kStuckSeconds, so waiting alone cannot look like a dead end.
  nextActionAt_ = now + pause;
  ++actionCount_;

  // One roll picks the kind of action: below 0.03 the back key, up to 0.06 a random tap, up to
  // 0.08 a typed name, and the remaining 92 % a target. With no targets, everything from 0.03 up
  // becomes a random tap.
  const double roll = u01(rng_);
  if (roll < 0.03) {
    Record("back key");
    e.input().InjectKey(eng::Key::Escape);
    return;
  }
  if (roll < 0.06 || targets.empty()) {
    std::uniform_real_distribution<float> x(0, static_cast<float>(e.screen().width - 1));
    std::uniform_real_distribution<float> y(0, static_cast<float>(e.screen().height - 1));
    const eng::Vec2 p{x(rng_), y(rng_)};
    Record(fmt::format("tap at random ({:.0f}, {:.0f})", p.x, p.y));
    e.input().InjectTap(p);
    return;
  }
  if (roll < 0.08) {
    // A name, as a player types one, into whatever field has the focus.
    static const char* kNames[] = {"Bot", "bot_7", "Ana-Maria", "x", "Lucky Player 12345", "<b>bold</b>"};
    const char* name = kNames[std::uniform_int_distribution<size_t>(0, std::size(kNames) - 1)(rng_)];
    Record(fmt::format("types \"{}\" and Return", name));
    e.input().Inject({eng::InputEvent::Kind::Text, {}, 0, eng::Key::Escape, name}, 0);
    e.input().InjectKey(eng::Key::Return);
    return;
  }
  // A player mostly spins: a control named for spinning is ten times as likely as any other.
  std::vector<double> weights;
  for (const Target& t : targets) {
    std::string lower = t.what;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    // One spin control among five others has a weight of 10 in 15, so it is chosen two times in
    // three.
    weights.push_back(lower.find("spin") != std::string::npos ? 10.0 : 1.0);
  }
  const Target& t = targets[std::discrete_distribution<size_t>(weights.begin(), weights.end())(rng_)];
  Record(fmt::format("taps {} at ({:.0f}, {:.0f})", t.what, t.point.x, t.point.y));
  e.input().InjectTap(t.point);
}

std::optional<BotFailure> Bot::CheckMoney() {
  eng::Engine& e = *e_;
  UserData* u = FindProfile(e);
  if (u) {
    // This test has to come first: NaN < 0 is false, so the next one would let NaN through.
    if (!std::isfinite(u->coins)) return Fail(fmt::format("the balance is not a number ({})", u->coins));
    if (u->coins < 0) return Fail(fmt::format("the balance is below 0 ({})", u->coins));
  }
  const eng::Ledger& ledger = e.settings().ledger();
  const int64_t count = ledger.Count();
  // An unchanged row count ends the check here; reading and chaining the whole ledger is left to
  // frames that added rows.
  if (count == ledgerRowsSeen_) return std::nullopt;
  const std::vector<eng::LedgerRow> rows = ledger.Rows();
  if (const std::string why = eng::CheckLedgerChain(rows); !why.empty()) return Fail("the ledger does not chain: " + why);
  if (!rows.empty()) {
    const double last = rows.back().balance;
    const double stored = e.settings().GetFloat("Coins", static_cast<float>(last));
    // Compared as floats, because that is how the setting is read: 16777217 and 16777216 count as
    // equal here. The profile below must match the ledger exactly.
    if (static_cast<float>(last) != static_cast<float>(stored))
      return Fail(fmt::format("the ledger ends on {} but the stored \"Coins\" is {}", last, stored));
    if (u && u->coins != last) return Fail(fmt::format("the profile holds {} coins but the ledger ends on {}", u->coins, last));
  }
  // Only the newest play may still be unsettled (its reels turning): an older
  // one was cut off and never paid.
  const std::vector<eng::PlayRecord> plays = ledger.RecentPlays(2);
  if (plays.size() == 2 && !plays[1].settled)
    return Fail(fmt::format("play {} was left unsettled behind play {}", plays[1].id, plays[0].id));
  // Rows new since the last look: count the trips' credits.
  if (ledgerRowsSeen_ >= 0) {
    const int64_t fresh = count - ledgerRowsSeen_;
    // Walks back from the newest row: when the count goes from 10 to 12, the last two rows are
    // read.
    for (int64_t i = 0; i < fresh && i < static_cast<int64_t>(rows.size()); ++i) {
      const eng::LedgerRow& r = rows[rows.size() - 1 - static_cast<size_t>(i)];
      if (r.kind != CoinKindName(CoinKind::TripCredit) && r.kind != CoinKindName(CoinKind::GambleReturn)) continue;
      ++tripCredits_;
      // A row with play 0 names no trip, so it cannot be matched here and only counts towards the
      // total tested below.
      if (r.play != 0 && !creditedTrips_.insert(r.play).second)
        return Fail(fmt::format("trip {} was credited twice", r.play));
    }
    // Fewer credits than returns is fine, as this is only an upper limit.
    if (tripCredits_ > bonusReturns_)
      return Fail(fmt::format("{} trip credits for {} returns from a bonus scene: a result was credited twice",
                              tripCredits_, bonusReturns_));
  }
  ledgerRowsSeen_ = count;
  return std::nullopt;
}

std::optional<BotFailure> Bot::CheckScene() {
  eng::Engine& e = *e_;
  if (e.sceneLoads() != lastSceneLoads_) {
    const std::string next = e.activeScene();
    // Must run before inBonusScene_ is overwritten. Going from one bonus scene straight to another
    // is no return.
    if (inBonusScene_ && !IsBonusScene(next)) ++bonusReturns_;
    inBonusScene_ = IsBonusScene(next);
    lastSceneLoads_ = e.sceneLoads();
    scene_ = next;
    settleFrames_ = kSettleFrames;
    ++visits_;
    ++visitsByScene_[next];
    Record(fmt::format("scene \"{}\" loaded", next));
    lastTargetSeen_ = e.time().time;
    return std::nullopt;
  }
  // Reaches 0 once per load, so objects are counted once per visit; another load within the 30
  // frames starts the wait again and the earlier visit goes uncounted.
  if (settleFrames_ > 0 && --settleFrames_ == 0) {
    const std::vector<eng::GameObject*> objects = e.AllObjects();
    // Names go into a set, so a second copy of a kept object adds no new kind and does not excuse
    // a higher object count.
    std::set<std::string> keptKinds;
    for (const eng::GameObject* o : objects)
      if (o->keptAcrossLoads()) keptKinds.insert(o->name);
    const Baseline now{objects.size(), visitsByScene_.size(), keptKinds.size()};
    // emplace leaves an existing baseline alone. If the first visit settled on 120 objects, a
    // later 123 fails, unless the number of scenes seen or of kept names has changed; then 123
    // becomes the new baseline. A lower count passes and changes nothing.
    auto [it, first] = baseline_.emplace(scene_, now);
    if (!first && now.objects > it->second.objects) {
      if (now.scenes == it->second.scenes && now.keptKinds == it->second.keptKinds)
        return Fail(fmt::format("scene \"{}\" holds {} objects {} frames after its load, {} at its last visit: "
                                "something was left behind",
                                scene_, now.objects, kSettleFrames, it->second.objects));
      it->second = now;  // a new scene or a new kept object came in between
    }
  }
  if (e.time().time - lastTargetSeen_ > kStuckSeconds)
    return Fail(fmt::format("nothing to press for {:.0f} s: a screen without a way out", kStuckSeconds));
  return std::nullopt;
}

std::optional<BotFailure> Bot::CheckNow() {
  if (auto f = CheckMoney()) return f;
  return CheckScene();
}

std::optional<BotFailure> Bot::Step() {
  if (auto f = CheckNow()) return f;
  Act();
  return std::nullopt;
}

int RunBot(const std::string& dataDirArg, uint64_t seed, double seconds, const std::string& startScene, bool verbose,
           double gambleStake) {
  namespace fs = std::filesystem;
  // Never the player's own profile: a fresh folder unless one is named.
  std::string dataDir = dataDirArg;
  bool temporary = false;
  if (dataDir.empty()) {
    std::error_code ec;
    fs::path base = fs::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::string tmpl = (base / "slots-bot-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) {
      std::cerr << "slots: cannot make a data folder for the bot in " << base.string() << "\n";
      return 1;
    }
    dataDir = tmpl;
    temporary = true;
  }
  std::unique_ptr<Bot> bot;
  double played = 0;
  int launches = 0;
  double nextReport = 60;
  std::cout << fmt::format("bot: seed {}, {} s of game time, data folder {}\n", seed, seconds, dataDir) << std::flush;
  while (played < seconds) {
    SessionOptions so;
    // Launches get successive seeds, 7, 8, 9 for seed 7, so a restart does not repeat the game
    // before it and the whole run still follows from one number.
    so.seed = seed + static_cast<uint64_t>(launches);
    so.dataDir = dataDir;
    so.logToStderr = verbose;
    so.startScene = startScene;
    so.gambleStake = gambleStake;
    so.advertising = true;
    std::string error;
    auto session = OpenSession(so, &error);
    if (!session) {
      std::cerr << "slots: " << error << "\n";
      return 1;
    }
    ++launches;
    eng::Engine& e = *session->engine;
    if (!bot)
      bot = std::make_unique<Bot>(e, seed);
    else
      bot->Relaunched(e);
    eng::HeadlessRunner runner(e);
    const double start = e.time().time;
    while (!e.application().quitRequested() && played + (e.time().time - start) < seconds) {
      if (auto f = bot->Step()) {
        std::cerr << f->Describe();
        std::cerr << fmt::format("bot: replay with: slots play --headless --bot --seed {} --seconds {}\n", seed, seconds);
        std::cerr << "bot: the data folder is kept: " << dataDir << "\n";
        return 1;
      }
      runner.RunFrames(1);
      const double t = played + (e.time().time - start);
      if (t >= nextReport) {
        std::cout << fmt::format("bot: {:.0f} s of {:.0f} s, {} actions, {} scene loads, {} launches\n", t, seconds,
                                 bot->actions(), bot->scenesVisited(), launches)
                  << std::flush;
        nextReport += 60;
      }
    }
    // The loop ends right after a frame that Step has not seen, so that last frame is checked
    // here.
    if (auto f = bot->CheckNow()) {
      std::cerr << f->Describe();
      return 1;
    }
    played += e.time().time - start;
    e.SendApplicationQuit();
  }
  std::string visits;
  for (const auto& [name, n] : bot->sceneVisits()) visits += fmt::format("{}{} \u00d7{}", visits.empty() ? "" : ", ", name, n);
  std::cout << fmt::format("bot: done, {:.0f} s of game time, {} actions, {} launches, every rule held; scenes: {}\n",
                           played, bot->actions(), launches, visits);
  // Failures return earlier, so a temporary folder is removed only after a clean run, and a folder
  // named by the caller is left in place.
  if (temporary) {
    std::error_code ec;
    fs::remove_all(dataDir, ec);
  }
  return 0;
}

}  // namespace slots
