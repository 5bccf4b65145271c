#pragma once
// The dice-rolling engine: throws any number of dice of a named type
// ("2d6"), releases them one after another, tells when all have stopped and
// sums their values. Its lists are shared by the whole process; one Dice
// object in the scene runs the release step every frame.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/behaviour.hpp"
#include "platform/engine/sprite.hpp"

namespace eng {
class Engine;
}

namespace slots {

class Die;

// One thrown die.
struct RollingDie {
  eng::Ref<eng::GameObject> gameObject;
  eng::Ref<Die> die;
  std::string name;  // the die type, "d6"
  std::string mat;   // the material it was made with
  eng::Vec3 spawnPoint{};
  eng::Vec3 force{};
};

class Dice : public eng::Behaviour {
 public:
  // A roll is under way: dice queued or still moving.
  static inline bool rolling = true;
  static inline int32_t valueMultiplier = 1000;
  static inline std::vector<RollingDie> rollQueue;    // made, not yet released
  static inline std::vector<RollingDie> allDice;      // every die of the current roll
  static inline std::vector<RollingDie> rollingDice;  // released, not yet seen at rest
  // Loaded materials by name (parallel lists).
  static inline std::vector<std::string> matNames;
  static inline std::vector<eng::Material> materials;

  float rollSpeed = 0.25f;  // seconds between two releases
  float rollTime = 0;       // seconds since the last release

  // Makes and queues the dice of `dice` ("2d6", "d6", "0d6").
  static void Roll(eng::Engine& engine, std::string dice, const std::string& mat, eng::Vec3 spawnPoint,
                   eng::Vec3 force);
  // Destroys every die and empties the lists.
  static void Clear();
  // valueMultiplier × the pips of the dice of that type (every die when empty).
  static int32_t Value(std::string_view dieType);
  // Drops the dice seen at rest from rollingDice; whether any still roll.
  static bool IsRolling();
  // A die from the template "Prefabs/" + name, or null (logged).
  static eng::GameObject* prefab(eng::Engine& engine, const std::string& name, const std::string& mat,
                                 eng::Vec3 position, eng::Vec3 rotation, eng::Vec3 scale);
  // A material by name: from the folder of its type first ("Materials/d6/d6-red-dots"),
  // then from "Materials/" itself; kept once found.
  static std::optional<eng::Material> material(eng::Engine& engine, const std::string& name);

  // The lists outlive their scene: a new scene starts them empty, without
  // touching the objects of the one before (they are gone with it).
  static void ForgetEarlierRolls();

  // The release step.
  void Update() override;
};

}  // namespace slots
