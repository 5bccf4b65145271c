// The slot's two advertisement requests. They go to the advertisement
// behaviour the profile carries (its operations "ShowVideo" and
// "ShowInterstitial"); nothing waits for or checks what it shows.
#include <string>

#include "platform/engine/behaviour.hpp"
#include "platform/engine/log.hpp"
#include "profile/user_data.hpp"
#include "slot_engine/orvent_slots.hpp"

namespace slots {
namespace {

void Request(OrventSlots& m, const char* what, const char* op) {
  eng::Behaviour* ads = nullptr;
  if (const UserData* u = m.userData.get()) ads = u->ads.get();
  if (ads && ads->Invoke(op)) {
    m.log().Write(std::string(what) + " requested");
    return;
  }
  m.log().Write(std::string(what) + " requested; no advertisement service, nothing is shown");
}

}  // namespace

void OrventSlots::VideoAds() { Request(*this, "VideoAds", "ShowVideo"); }
void OrventSlots::InterstitialAds() { Request(*this, "InterstitialAds", "ShowInterstitial"); }

}  // namespace slots
