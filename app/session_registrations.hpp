#pragma once
// What a session lends the profile while it lives: the notification service
// and the advertisement behaviour. Every way of starting the game (the
// desktop session, the web page) holds these the same way.
#include <utility>

#include "platform/notifications/notifications.hpp"

namespace slots {

// Hands the session's notification service to the profile for as long as
// the session lives.
class ProfileServiceRegistration {
 public:
  ProfileServiceRegistration() = default;
  explicit ProfileServiceRegistration(eng::Notifications* n);
  ProfileServiceRegistration(ProfileServiceRegistration&& o) noexcept : n_(std::exchange(o.n_, nullptr)) {}
  ProfileServiceRegistration& operator=(ProfileServiceRegistration&& o) noexcept;
  ~ProfileServiceRegistration();

 private:
  void Release();
  eng::Notifications* n_ = nullptr;
};

// Has the profile carry the advertisement service for as long as the session
// lives. (The HTTP client and the ad SDKs are the engine's services.)
class AdServiceRegistration {
 public:
  AdServiceRegistration() = default;
  explicit AdServiceRegistration(bool active);
  AdServiceRegistration(AdServiceRegistration&& o) noexcept : active_(std::exchange(o.active_, false)) {}
  AdServiceRegistration& operator=(AdServiceRegistration&& o) noexcept;
  ~AdServiceRegistration();

 private:
  void Release();
  bool active_ = false;
};

}  // namespace slots
