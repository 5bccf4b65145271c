/*
 * Turns a text such as "2d6" into dice objects, releases them one by one and reports when they
 * have come to rest. Roll creates the dice inactive and puts each in both allDice and rollQueue;
 * Update moves them from the queue to rollingDice, and IsRolling drops them from there as they
 * settle. The rolling flag stays up from Roll until both of those lists are empty. The lists and
 * the flag are shared by all callers, while allDice keeps the settled dice so that Value can still
 * sum them.
 */
#include "dice/dice.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "dice/die.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/render_components.hpp"
#include "platform/engine/resource_assets.hpp"
#include "platform/physics3d/physics3d.hpp"

namespace slots {

namespace {

std::string Lower(std::string s) {
  // The cast to unsigned char is needed because std::tolower is undefined for negative values
  // other than EOF.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Returns at least one piece, and keeps empty ones: "2d6" split at 'd' gives "2" and "6", while
// "2d" gives "2" and an empty string.
std::vector<std::string> Split(const std::string& s, char at) {
  std::vector<std::string> pieces;
  size_t from = 0;
  for (;;) {
    const size_t to = s.find(at, from);
    pieces.push_back(s.substr(from, to == std::string::npos ? std::string::npos : to - from));
    if (to == std::string::npos) return pieces;
    from = to + 1;
  }
}

}  // namespace

void Dice::Roll(eng::Engine& engine, std::string dice, const std::string& mat, eng::Vec3 spawnPoint,
                eng::Vec3 force) {
  // Raised even when nothing ends up being thrown; Update then finds the queue empty and lowers it
  // again once no earlier die is moving.
  rolling = true;
  dice = Lower(std::move(dice));
  const size_t at = dice.find('d');
  if (at == std::string::npos) return;
  int count = 0;
  std::string type;
  // "d6" means one die and is already the type name; "2d6" yields count 2 and the type rebuilt as
  // "d6".
  if (at == 0) {
    count = 1;
    type = dice;
  } else {
    const std::vector<std::string> pieces = Split(dice, 'd');
    const std::string& n = pieces[0];
    // Not a whole number in front of the "d": nothing is thrown.
    const auto [end, ec] = std::from_chars(n.data(), n.data() + n.size(), count);
    if (ec != std::errc() || end != n.data() + n.size()) count = 0;
    type = "d" + pieces[1];
  }
  eng::Random& r = engine.random();
  for (int i = 0; i < count; ++i) {
    // All six numbers are drawn before the prefab is looked up, so a missing prefab does not
    // change how many draws a die uses.
    const float a = r.Value(), b = r.Value(), c = r.Value(), d = r.Value(), e = r.Value(), f = r.Value();
    // Offsets add up over the dice of one roll.
    spawnPoint.x += -1 + 2 * a;
    spawnPoint.y += (-1 + 2 * b) + (-1 + 2 * c);
    eng::GameObject* go = prefab(engine, type, mat, spawnPoint, {0, 0, 0}, {3, 3, 3});
    if (!go) continue;
    go->transform().Rotate({360 * d, 360 * e, 360 * f});
    // The die stays inactive until its turn in the queue comes in Update.
    go->SetActive(false);
    RollingDie rd{go, go->GetComponent<Die>(), type, mat, spawnPoint, force};
    allDice.push_back(rd);
    rollQueue.push_back(rd);
  }
}

// Destroys the dice objects as well as emptying the lists, whereas ForgetEarlierRolls leaves the
// objects alone and only drops the entries.
void Dice::Clear() {
  for (const RollingDie& rd : allDice)
    if (eng::GameObject* go = rd.gameObject.get()) go->engine().Destroy(go);
  allDice.clear();
  rollingDice.clear();
  rollQueue.clear();
  rolling = false;
}

void Dice::ForgetEarlierRolls() {
  allDice.clear();
  rollingDice.clear();
  rollQueue.clear();
  rolling = false;
}

int32_t Dice::Value(std::string_view dieType) {
  int64_t pips = 0;
  for (const RollingDie& rd : allDice)
    if (dieType.empty() || rd.name == dieType)
      if (const Die* die = rd.die.get()) pips += die->value;
  // Summed in 64 bits and clamped, so a large product stops at the int32 limits instead of
  // wrapping. With a multiplier of 1000, dice showing 3 and 4 give 7000.
  const int64_t v = pips * valueMultiplier;
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// Not a plain query: it rebuilds rollingDice and may nudge a die. SettleOrNudge is reached only
// when the die reports no rolling, and a false result keeps it in the list.
bool Dice::IsRolling() {
  std::vector<RollingDie> still;
  for (const RollingDie& rd : rollingDice) {
    Die* die = rd.die.get();
    if (!die) continue;  // gone with its object
    // At rest on an edge: nudged, and it rolls again.
    if (die->rolling() || !die->SettleOrNudge()) still.push_back(rd);
  }
  rollingDice = std::move(still);
  return !rollingDice.empty();
}

eng::GameObject* Dice::prefab(eng::Engine& engine, const std::string& name, const std::string& mat,
                              eng::Vec3 position, eng::Vec3 rotation, eng::Vec3 scale) {
  const eng::Template* t = eng::LoadTemplateAsset(engine, "Prefabs/" + name);
  if (!t) {
    engine.log().Write("Prefab " + name + " not found!");
    return nullptr;
  }
  eng::GameObject& go = engine.Instantiate(*t, {0, 0, 0}, eng::Quat::Identity());
  if (!mat.empty()) {
    if (auto* renderer = go.GetComponentInChildren<eng::MeshRenderer>(true)) {
      renderer->materials.clear();
      if (std::optional<eng::Material> m = material(engine, mat)) renderer->materials.push_back(*m);
    }
  }
  go.transform().SetPosition(position);
  go.transform().Rotate(rotation);
  go.transform().SetLocalScale(scale);
  return &go;
}

// Found materials are cached in two parallel vectors, so both must grow together. For
// "d6-red-dots" the path "Materials/d6/d6-red-dots" is tried first, then "Materials/d6-red-dots".
// A failed lookup is not cached and is tried again next time.
std::optional<eng::Material> Dice::material(eng::Engine& engine, const std::string& name) {
  for (size_t i = 0; i < matNames.size() && i < materials.size(); ++i)
    if (matNames[i] == name) return materials[i];
  std::optional<eng::Material> m;
  const std::vector<std::string> pieces = Split(name, '-');
  if (pieces.size() >= 2) {
    const std::string first = Lower(pieces[0]);
    if (!first.empty() && first[0] == 'd') m = eng::LoadMaterialAsset(engine, "Materials/" + first + "/" + name);
  }
  if (!m) m = eng::LoadMaterialAsset(engine, "Materials/" + name);
  if (m) {
    matNames.push_back(name);
    materials.push_back(*m);
  }
  return m;
}

void Dice::Update() {
  if (!rolling) return;
  rollTime += deltaTime();
  // While dice wait in the queue but the delay has not passed, neither branch runs, so a first die
  // that settles early cannot end the roll.
  if (!rollQueue.empty() && rollTime > rollSpeed) {
    // Copied, not referenced, because the erase on the next line removes the front element.
    RollingDie rd = rollQueue.front();
    rollQueue.erase(rollQueue.begin());
    if (eng::GameObject* go = rd.gameObject.get()) {
      go->SetActive(true);
      if (auto* body = go->GetComponent<eng::Rigidbody>()) {
        eng::Random& r = random();
        const float g = r.Value(), h = r.Value(), k = r.Value();
        // The spin grows with the die's world size: a scale of (3, 3, 3) has length about 5.2, so
        // a draw of 0.5 gives about -130 on that axis.
        const float s = go->transform().lossyScale().Length();
        body->AddImpulse(rd.force);
        body->AddAngularImpulse({-50 * g * s, -50 * h * s, -50 * k * s});
      }
      rollingDice.push_back(rd);
    }
    rollTime = 0;
  } else if (rollQueue.empty() && !IsRolling()) {
    rolling = false;
  }
}

}  // namespace slots
