#pragma once
// What the app hands the profile at start-up: the device's notification
// service and the advertisement behaviour the profile carries. Registered
// here rather than linked so the profile does not depend on services/.
#include <functional>

namespace eng {
class Behaviour;
class GameObject;
class Notifications;
}  // namespace eng

namespace slots {

struct ProfileServices {
  // Must outlive every profile that uses it; null = no reminders.
  eng::Notifications* notifications = nullptr;
  // Adds the advertisement behaviour to the profile's object and returns it.
  std::function<eng::Behaviour*(eng::GameObject&)> addAds;
};

// The one registration the app fills in (tests set and clear it).
ProfileServices& profileServices();

}  // namespace slots
