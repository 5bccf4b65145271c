/*
 * Fills the strip from the Shuffle's own lists, pairing icon i and label i with picture i, and
 * hides the entries left over.
 */
#include "memory_game/memory_prize_table.hpp"

#include <string>

#include "platform/engine/log.hpp"
#include "platform/engine/numeric.hpp"
#include "memory_game/shuffle.hpp"

namespace slots {

void MemoryPrizeTable::Start() {
  const Shuffle* s = shuffle.get();
  // The shorter list counts, as in the deal. Without a Shuffle this is 0 and all entries are
  // hidden.
  const size_t pictures = s ? std::min(s->cards.size(), s->value.size()) : 0;
  // The longer list sets the loop, and a missing partner is null: with 6 icons, 4 labels and 5
  // pictures, entry 4 shows an icon alone and entry 5 is hidden.
  const size_t entries = std::max(icons.size(), values.size());
  for (size_t i = 0; i < entries; ++i) {
    eng::Image* icon = i < icons.size() ? icons[i].get() : nullptr;
    eng::UiText* label = i < values.size() ? values[i].get() : nullptr;
    const bool used = i < pictures;
    if (used && icon) icon->sprite = eng::Sprite(s->cards[i].name);
    if (used && label) label->text = eng::FormatNumber(static_cast<double>(s->value[i]));
    if (icon) icon->gameObject().SetActive(used);
    if (label) label->gameObject().SetActive(used);
  }
  if (pictures > entries)
    log().Warning("MemoryPrizeTable: " + std::to_string(pictures) + " pictures but room for " +
                  std::to_string(entries) + "; the rest are not listed");
}

}  // namespace slots
