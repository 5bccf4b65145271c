// The recall in the menu panel: the last plays kept in the store, one page
// per play, newest first, the face drawn small with its paying runs framed.
#include <string>

#include "platform/engine/numeric.hpp"
#include "platform/engine/settings.hpp"
#include "platform/engine/ui_components.hpp"
#include "profile/user_data.hpp"
#include "slot_engine/orvent_slots.hpp"
#include "slot_engine/play_record.hpp"

namespace slots {
namespace {

// A null parent or an unknown name gives null, so lookups can be chained and a part absent from
// the scene is skipped.
eng::GameObject* Child(eng::GameObject* parent, const std::string& name) {
  if (!parent) return nullptr;
  eng::Transform* t = parent->transform().Find(name);
  return t ? &t->gameObject() : nullptr;
}

void SetText(eng::GameObject* panel, const char* name, const std::string& text) {
  if (eng::GameObject* go = Child(panel, name))
    if (auto* label = go->GetComponent<eng::UiText>()) label->text = text;
}

}  // namespace

void OrventSlots::HistoryOn() {
  historyPage = 0;
  if (eng::GameObject* menu = MenuPanel.get()) menu->SetActive(false);
  if (eng::GameObject* panel = HistoryPanel.get()) panel->SetActive(true);
  ShowHistoryPage();
}

void OrventSlots::HistoryQuit() {
  if (eng::GameObject* panel = HistoryPanel.get()) panel->SetActive(false);
}

void OrventSlots::HistoryNext() {
  // Page 0 is the newest play, so going to a newer one counts down and stops there.
  if (historyPage > 0) --historyPage;
  ShowHistoryPage();
}

void OrventSlots::HistoryPrev() {
  // No upper limit here: ShowHistoryPage pulls the page back. With 3 plays, page 2 becomes 3 and
  // is set to 2 again.
  ++historyPage;
  ShowHistoryPage();
}

void OrventSlots::ShowHistoryPage() {
  eng::GameObject* panel = HistoryPanel.get();
  if (!panel) return;
  // The list is read anew for each page shown, so the page number is checked against the current
  // count before it is used as an index.
  const std::vector<eng::PlayRecord> plays = settings().ledger().RecentPlays(static_cast<int>(UserData::kKeptPlays));
  const int count = static_cast<int>(plays.size());
  if (historyPage >= count) historyPage = count > 0 ? count - 1 : 0;
  if (eng::GameObject* older = Child(panel, "HistoryOlder")) older->SetActive(historyPage + 1 < count);
  if (eng::GameObject* newer = Child(panel, "HistoryNewer")) newer->SetActive(historyPage > 0);

  eng::GameObject* face = Child(panel, "HistoryFace");
  std::optional<SpinRecord> spin;
  // A record that does not decode leaves this empty: the face is hidden and a message shown, but
  // the page still counts, so the player can move past it.
  if (count > 0) spin = DecodeSpinRecord(plays[static_cast<size_t>(historyPage)].data);
  if (face) face->SetActive(spin.has_value());
  SetText(panel, "HistoryTitle", "HISTORY");
  if (count == 0) {
    SetText(panel, "HistoryPlay", "");
    SetText(panel, "HistoryDetails", "No plays yet");
    return;
  }
  const eng::PlayRecord& play = plays[static_cast<size_t>(historyPage)];
  // A time text shorter than 19 characters is left out; otherwise its first 16 are shown.
  SetText(panel, "HistoryPlay", "Play " + std::to_string(historyPage + 1) + " of " + std::to_string(count) +
                                    (spin && spin->time.size() >= 19 ? ", " + spin->time.substr(0, 16) + " UTC" : "") +
                                    (spin && spin->freeSpin ? ", free spin" : ""));
  if (!spin) {
    SetText(panel, "HistoryDetails", "This play cannot be shown");
    return;
  }
  SetText(panel, "HistoryDetails",
          "Stake " + eng::FormatNumber(spin->stake) + "   Win " + eng::FormatNumber(spin->win) + "\nBalance " +
              eng::FormatNumber(spin->balance) + (play.settled ? "" : "   (settling)"));
  const int rows = spin->rowsPerReel;
  // The cap of 16 limits only the cells looked up; the index below still steps by the full row
  // count.
  for (int r = 0; r < 5; ++r)
    for (int k = 0; k < rows && k < 16; ++k) {
      eng::GameObject* cell = Child(face, "Cell " + std::to_string(r) + " " + std::to_string(k));
      if (!cell) continue;
      // The face is stored reel by reel: with 3 rows, reel 2, row 1 is entry 2 * 3 + 1 = 7. An
      // entry past the end becomes -1 and draws blank.
      const size_t at = static_cast<size_t>(r * rows + k);
      const int symbol = at < spin->face.size() ? spin->face[at] : -1;
      if (auto* image = cell->GetComponent<eng::Image>()) {
        const bool known = symbol >= 0 && static_cast<size_t>(symbol) < iconInfo.size();
        // Cells are reused from page to page, so an unknown symbol must clear the old picture.
        image->sprite = known ? iconInfo[static_cast<size_t>(symbol)].sprite : eng::Sprite();
        image->enabled = known;
      }
      bool paid = false;
      // A line holds one row per reel from reel 0: rows {1, 1, 0} frame row 1 on reels 0 and 1 and
      // row 0 on reel 2, and later reels get no frame from it.
      for (const SpinRecord::Line& l : spin->lines)
        if (static_cast<size_t>(r) < l.rows.size() && l.rows[static_cast<size_t>(r)] == k) paid = true;
      if (eng::GameObject* frame = Child(cell, "Frame")) frame->SetActive(paid);
    }
}

}  // namespace slots
