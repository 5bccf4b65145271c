// The coin ledger's entry point, the store batches, the plays kept for
// recall and settling, and the game going on while the store fails.
#include <algorithm>

#include "platform/engine/engine.hpp"
#include "platform/engine/gui.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/numeric.hpp"
#include "platform/engine/settings.hpp"
#include "profile/user_data.hpp"

namespace slots {
namespace {

// While the store fails, the profile writes everything again this often.
constexpr double kRetrySeconds = 5;
// Pruning runs once this many rows past the kept bound.
constexpr int64_t kPruneSlack = 1000;

}  // namespace

void UserData::MoveCoins(double amount, CoinKind kind, int64_t play) {
  if (amount == 0) return;
  coins += amount;
  eng::LedgerRow row;
  row.kind = std::string(CoinKindName(kind));
  row.amount = amount;
  row.balance = coins;
  row.play = play;
  unsaved_.push_back(std::move(row));
  if (batchDepth_ == 0) {
    BeginStoreBatch();
    EndStoreBatch();
  }
}

void UserData::BeginStoreBatch() {
  if (batchDepth_++ == 0) settings().Begin();
}

bool UserData::EndStoreBatch() {
  if (batchDepth_ == 0) return true;
  if (--batchDepth_ > 0) return true;
  eng::Settings& s = settings();
  eng::Ledger& ledger = s.ledger();
  for (const eng::LedgerRow& row : unsaved_) ledger.Append(row);
  const bool newPlay = !unsavedPlays_.empty();
  for (const eng::PlayRecord& p : unsavedPlays_) ledger.PutPlay(p);
  if (!unsaved_.empty() || s.GetFloat("Coins", -1) != coins || !s.HasKey("Coins")) s.SetFloat("Coins", coins);
  const int64_t rows = ledgerRows_ + static_cast<int64_t>(unsaved_.size());
  const bool prune = rows > kKeptLedgerRows + kPruneSlack;
  if (prune) ledger.Prune(kKeptLedgerRows);
  if (newPlay) ledger.PrunePlays(kKeptPlays);
  const bool ok = s.Commit();
  if (ok) {
    ledgerRows_ = prune ? kKeptLedgerRows + 1 : rows;
    unsaved_.clear();
    unsavedPlays_.clear();
  }
  NoteStoreResult(ok);
  return ok;
}

void UserData::NoteStoreResult(bool ok) {
  if (ok) {
    if (storeFailing_) log().Write("UserData: the store takes writes again; nothing was lost");
    storeFailing_ = false;
    failureShown_ = false;
    return;
  }
  if (!storeFailing_) {
    log().Warning("UserData: the store did not take the write (" + settings().writeProblem() +
                  "); the game goes on in memory and tries again every " + eng::FormatNumber(kRetrySeconds) +
                  " s");
    retryTimer_ = kRetrySeconds;
  }
  storeFailing_ = true;
  if (!failureShown_) {
    failureShown_ = true;
    const std::string text = "Your game cannot be saved right now (" + settings().writeProblem() +
                             "). Play goes on and is saved as soon as it can be.";
    storeNotice = storeNotice.empty() ? text : storeNotice + "\n" + text;
  }
}

void UserData::StepStoreRetry(double dt) {
  if (!storeFailing_) return;
  retryTimer_ -= dt;
  if (retryTimer_ > 0) return;
  retryTimer_ = kRetrySeconds;
  // Everything the profile holds, with the level keys SavePrefs leaves to
  // the level-ups, in one transaction.
  eng::Settings& s = settings();
  BeginStoreBatch();
  s.SetInt("Level", level);
  s.SetFloat("Experience", experience);
  s.SetFloat("LastLevelExperience", lastLevelExperience);
  s.SetFloat("ExperienceToLevel", experienceToLevel);
  s.SetInt("ReviewCounter", reviewCounter);
  s.SetInt("rateUsCounter", counterrateUs);
  SavePrefs();
  StoreTrip();
  EndStoreBatch();
}

int64_t UserData::NextPlayId() { return ++nextPlay_; }

void UserData::FindUnsettledPlay() {
  if (pendingPlay) return;
  // Written through: a play is in the store once its batch has closed.
  for (const eng::PlayRecord& p : settings().ledger().RecentPlays(1))
    if (!p.settled) pendingPlay = p;
}

void UserData::StorePlay(const eng::PlayRecord& play) {
  auto it = std::find_if(unsavedPlays_.begin(), unsavedPlays_.end(),
                         [&](const eng::PlayRecord& p) { return p.id == play.id; });
  if (it != unsavedPlays_.end()) *it = play;
  else unsavedPlays_.push_back(play);
  if (batchDepth_ == 0) {
    BeginStoreBatch();
    EndStoreBatch();
  }
}

// The ledger's opening at Awake: a profile from before the ledger (or a
// first run) gets its balance as the opening row; a ledger that does not end
// on the stored balance is told and evened with one row, so the check holds
// from here on.
void UserData::OpenLedger() {
  const eng::Ledger& ledger = settings().ledger();
  ledgerRows_ = ledger.Count();
  nextPlay_ = std::max<int64_t>(ledger.LastPlayId(), 0);
  FindUnsettledPlay();
  const std::optional<eng::LedgerRow> last = ledger.Last();
  if (!last) {
    if (coins != 0) {
      eng::LedgerRow row;
      row.kind = eng::kOpeningKind;
      row.amount = coins;
      row.balance = coins;
      unsaved_.push_back(row);
      BeginStoreBatch();
      EndStoreBatch();
    }
    return;
  }
  if (last->balance != coins) {
    log().Warning("UserData: the ledger ends at " + eng::FormatNumber(last->balance) + " but \"Coins\" holds " +
                  eng::FormatNumber(coins) + "; a correction row evens them");
    eng::LedgerRow row;
    row.kind = "correction";
    row.amount = coins - last->balance;
    row.balance = last->balance + row.amount;
    // The difference may not add back exactly; the stored balance follows the row.
    coins = row.balance;
    unsaved_.push_back(row);
    BeginStoreBatch();
    EndStoreBatch();
  }
}

}  // namespace slots

namespace slots {

// The store's notice, over everything until the player closes it.
void UserData::OnGUI() {
  if (duplicate_ || storeNotice.empty()) return;
  eng::Gui& g = engine().gui();
  const eng::Screen& screen = engine().screen();
  const float w = static_cast<float>(screen.width), h = static_cast<float>(screen.height);
  const eng::Rect box{w * 0.06f, h * 0.3f, w * 0.88f, h * 0.3f};
  const int savedDepth = g.depth;
  g.depth = -100;  // in front
  g.Box(box);
  eng::GuiStyle text = g.skin().label;
  text.wordWrap = true;
  text.fontSize = std::max(14, screen.width / 28);
  text.alignment = eng::TextAnchor::UpperCenter;
  g.Label({box.x + 16, box.y + 16, box.width - 32, box.height - 80}, storeNotice, &text);
  eng::GuiStyle button = g.skin().button;
  button.fontSize = text.fontSize;
  if (g.Button({box.x + box.width * 0.5f - 60, box.y + box.height - 56, 120, 40}, "OK", &button)) {
    log().Write("UserData: the store notice was read");
    storeNotice.clear();
  }
  g.depth = savedDepth;
}

}  // namespace slots
