#pragma once
// The game's sounds, synthesised at start-up so the repository holds no
// media files. A clip's name picks a recipe (reel stop click, coin count-up
// loop, fanfares, music loops, ...); unknown names get a short blip.
// Plain samples, so any sound backend can play them.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class SoundRecipe {
  ReelStop, CoinCountUp, CoinAdded, FreeSpins, BonusAnnounce, BonusStart, BonusMusic, ChestOpen,
  BonusEnd, SpinMusic, BigWin, LevelUp, Card, Loss, Blip,
};

struct SynthSound {
  std::vector<int16_t> samples;  // interleaved stereo
  int rate = 44100;
  bool loops = false;            // made to repeat seamlessly
  float seconds() const { return rate > 0 ? static_cast<float>(samples.size() / 2) / static_cast<float>(rate) : 0; }
};

// The recipe a clip name asks for (case, spaces and punctuation ignored).
SoundRecipe RecipeForClip(std::string_view clipName);
const char* RecipeName(SoundRecipe r);
SynthSound Synthesize(SoundRecipe r, int rate = 44100);

}  // namespace eng
