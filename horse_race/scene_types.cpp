// Field tables and type names of the horse race's behaviours in scene files.
#include "horse_race/scene_types.hpp"

#include "horse_race/camera_follow_horse.hpp"
#include "horse_race/finish_text.hpp"
#include "horse_race/fit_to_camera.hpp"
#include "horse_race/game.hpp"
#include "horse_race/horse.hpp"
#include "horse_race/track_manager.hpp"
#include "platform/engine/engine_fields.hpp"
#include "platform/engine/fields.hpp"
#include "platform/engine/scene_file.hpp"

namespace eng {

// Each table pairs the key used for a field with its member. It is built on the first call and
// kept in a static, so the returned reference stays valid for later callers.
template <>
const FieldTable& FieldsOf<slots::Sphere2>() {
  using T = slots::Sphere2;
  // The radius is the distance from the runner's centre to its nose, so a larger one brings the
  // finish forward; its range starts at 0.
  static const auto t = Fields<T>().Add("Center", &T::Center).Add("Radius", &T::Radius, Range(0, 1000));
  return t;
}

// A struct of its own with one key, so each element of HorsesInfo is an object holding
// HorseScripts, not a bare reference.
template <>
const FieldTable& FieldsOf<slots::HorseInfo>() {
  using T = slots::HorseInfo;
  static const auto t = Fields<T>().Add("HorseScripts", &T::HorseScripts);
  return t;
}

// Velocity, newVelocity, Place and newPos are left out because they are race state: Start takes
// the position from the transform, and the rest begin at their defaults.
template <>
const FieldTable& FieldsOf<slots::Horse>() {
  using T = slots::Horse;
  static const auto t = Fields<T>()
                            .Add("Name", &T::Name)
                            .Add("MinimapColor", &T::MinimapColor)
                            .Add("AnimationSpeedDelta", &T::AnimationSpeedDelta, Range(0, 100))
                            .Add("collisionSphere", &T::collisionSphere)
                            .Add("trackManager", &T::trackManager)
                            .Add("game", &T::game)
                            .Add("runAnimation", &T::runAnimation);
  return t;
}

// List order matters here. HorsesInfo must follow the colour buttons, as StartRace picks by index,
// and FinishText is indexed by place with the winnings label after the six places.
template <>
const FieldTable& FieldsOf<slots::Game>() {
  using T = slots::Game;
  // Both native sizes start at 1 because OnGUI divides the screen size by them.
  static const auto t = Fields<T>()
                            .Add("HorsesInfo", &T::HorsesInfo)
                            .Add("native_width", &T::native_width, Range(1, 100000))
                            .Add("native_height", &T::native_height, Range(1, 100000))
                            .Add("FinishText", &T::FinishText)
                            .Add("TextOn", &T::TextOn)
                            .Add("youWinText", &T::youWinText)
                            .Add("buttoncollect", &T::buttoncollect)
                            .Add("ButtonHorseOff", &T::ButtonHorseOff)
                            .Add("Horse", &T::Horse)
                            .Add("StartRaceAudio", &T::StartRaceAudio)
                            .Add("HorsesNoiseAudio", &T::HorsesNoiseAudio)
                            .Add("EndRaceAudio", &T::EndRaceAudio)
                            .Add("MinimapBox", &T::MinimapBox)
                            .Add("MinimapItem", &T::MinimapItem)
                            .Add("CameraFollowerScript", &T::CameraFollowerScript);
  return t;
}

// An empty table: the type can be looked up like the others but offers no keys.
template <>
const FieldTable& FieldsOf<slots::TrackManager>() {
  static const auto t = Fields<slots::TrackManager>();
  return t;
}

template <>
const FieldTable& FieldsOf<slots::CameraFollowHorse>() {
  using T = slots::CameraFollowHorse;
  // The two speed change members have no key, since each speed step overwrites them. The cap is a
  // share of the current speed, so cameraSpeed also decides how quickly the chase can pick up.
  static const auto t = Fields<T>()
                            .Add("horse", &T::horse)
                            .Add("startFollowing", &T::startFollowing)
                            .Add("cameraSpeed", &T::cameraSpeed, Range(0, 1000));
  return t;
}

// The key may be left out: Fit then uses the sprite renderer on its own object.
template <>
const FieldTable& FieldsOf<slots::FitToCamera>() {
  using T = slots::FitToCamera;
  static const auto t = Fields<T>().Add("BgSprite", &T::BgSprite);
  return t;
}

// Without this key the pointer stays null, and Start logs a warning and makes no rows.
template <>
const FieldTable& FieldsOf<slots::FinishText>() {
  using T = slots::FinishText;
  static const auto t = Fields<T>().Add("textTemplate", &T::textTemplate);
  return t;
}

}  // namespace eng

namespace slots {

void RegisterHorseRaceScene(eng::Engine&) {
  // The static's initialiser runs on the first call alone, so entering the scene again does not
  // register the types twice.
  static const bool once = [] {
    // The registry is global and not tied to the engine passed in. The strings are the type names
    // scene files use, so renaming a class must leave them unchanged.
    auto& types = eng::ComponentTypes::Global();
    types.Register<Game>("Game");
    types.Register<Horse>("Horse");
    types.Register<TrackManager>("TrackManager");
    types.Register<CameraFollowHorse>("CameraFollowHorse");
    types.Register<FitToCamera>("FitToCamera");
    types.Register<FinishText>("FinishText");
    return true;
  }();
  (void)once;
}

}  // namespace slots
