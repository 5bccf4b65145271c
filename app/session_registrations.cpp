/*
 * Each object installs an entry in the shared profileServices() when constructed and removes it
 * through Release. Moving passes that duty on and empties the source, whose destructor then does
 * nothing.
 */
#include "app/session_registrations.hpp"

#include "profile/profile_services.hpp"
#include "services/ads.hpp"

namespace slots {

ProfileServiceRegistration::ProfileServiceRegistration(eng::Notifications* n) : n_(n) {
  profileServices().notifications = n;
}

ProfileServiceRegistration& ProfileServiceRegistration::operator=(ProfileServiceRegistration&& o) noexcept {
  if (this != &o) {
    // Gives up the current registration before taking over the other's.
    Release();
    n_ = std::exchange(o.n_, nullptr);
  }
  return *this;
}

ProfileServiceRegistration::~ProfileServiceRegistration() { Release(); }

void ProfileServiceRegistration::Release() {
  // Clears the slot only while it still holds this pointer. Assigning a newly built registration
  // over an old one has already stored the new service, and releasing the old must not erase it.
  if (n_ && profileServices().notifications == n_) profileServices().notifications = nullptr;
  n_ = nullptr;
}

AdServiceRegistration::AdServiceRegistration(bool active) : active_(active) {
  if (active_)
    profileServices().addAds = [](eng::GameObject& go) -> eng::Behaviour* { return &go.AddComponent<Ads>(); };
}

AdServiceRegistration& AdServiceRegistration::operator=(AdServiceRegistration&& o) noexcept {
  if (this != &o) {
    Release();
    active_ = std::exchange(o.active_, false);
  }
  return *this;
}

AdServiceRegistration::~AdServiceRegistration() { Release(); }

void AdServiceRegistration::Release() {
  if (!active_) return;
  profileServices().addAds = nullptr;
  active_ = false;
}

}  // namespace slots
