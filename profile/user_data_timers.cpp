// The payout boosts, which run down in every scene, and the free coin bonus.
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/numeric.hpp"
#include "profile/user_data.hpp"

namespace slots {
namespace {

constexpr double kFreeBonusCheckSeconds = 5;

}  // namespace

void UserData::SetTripleWinPayout() {
  tripleWinPayout = true;
  tripleWinPayoutTimer = kTriplePayoutSeconds;
  log().Write("TripleWinPayout set");
}

void UserData::SetDoubleWinPayout() {
  doubleWinPayout = true;
  doubleWinPayoutTimer = kDoublePayoutSeconds;
  log().Write("DoubleWinPayout set");
}

// The resets leave the timers: a double payout suspended by the triple one
// keeps its remaining time.
void UserData::ResetTripleWinPayout() {
  tripleWinPayout = false;
  log().Write("TripleWinPayout reset");
}

void UserData::ResetDoubleWinPayout() {
  doubleWinPayout = false;
  log().Write("DoubleWinPayout reset");
}

void UserData::StepPayoutBoosts(double dt) {
  if (doubleWinPayout) {
    doubleWinPayoutTimer -= dt;
    if (doubleWinPayoutTimer <= 0) ResetDoubleWinPayout();
  }
  if (tripleWinPayout) {
    tripleWinPayoutTimer -= dt;
    if (tripleWinPayoutTimer <= 0) {
      // Only a double payout with time left resumes; one at exactly 0 would
      // otherwise pay double for a frame.
      if (doubleWinPayoutTimer > 0) doubleWinPayout = true;
      ResetTripleWinPayout();
    }
  }
}

void UserData::setLastFreeBonus() {
  eng::LocalClock& clock = engine().clock();
  const eng::DateTime nowUtc = clock.UtcNow();
  lastFreeBonusDate = clock.ToLocal(nowUtc);
  RememberLastFreeBonus(nowUtc, lastFreeBonusDate);
  SetTimePrefs("LastFreeBonus", nowUtc);
}

void UserData::RememberLastFreeBonus(const eng::DateTime& utc, const eng::DateTime& local) {
  lastFreeBonusUtc_ = utc;
  lastFreeBonusSeen_ = local;
}

const eng::DateTime& UserData::LastFreeBonusInstant() {
  // lastFreeBonusDate is the one compared: a value written into it directly
  // is read as a local time of the device's zone now.
  if (lastFreeBonusDate != lastFreeBonusSeen_)
    RememberLastFreeBonus(engine().clock().ToUtc(lastFreeBonusDate), lastFreeBonusDate);
  return lastFreeBonusUtc_;
}

void UserData::StepFreeBonusTimer(double dt) {
  if (freeBonusActive) return;
  intervalTimer += dt;
  if (intervalTimer <= kFreeBonusCheckSeconds) return;
  intervalTimer = 0;
  // Compared as instants, so a time-zone or daylight-saving change between
  // collecting and now neither brings the bonus early nor holds it back.
  eng::LocalClock& clock = engine().clock();
  const double elapsed = clock.SecondsBetween(LastFreeBonusInstant(), clock.UtcNow());
  log().Write(eng::FormatNumber(elapsed));
  if (elapsed > freeBonusPeriod) {
    freeBonusActive = true;
    // The slot scene lights its collect button; elsewhere its start-up does.
    if (eng::GameObject* slotCamera = Find("SlotCamera")) slotCamera->SendMessage("ShowCollectBonus");
  }
}

}  // namespace slots
