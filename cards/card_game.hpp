#pragma once
// The card gamble: double or nothing on the slot's last win. Each guess
// deals one card face up from a deck shuffled once per visit; a right
// colour doubles the stake, a right suit quadruples it, a joker doubles it
// without a guess, a wrong guess loses it and returns to the slot after 2 s,
// and collecting returns the stake at any time.
#include <string>
#include <vector>

#include "cards/card.hpp"
#include "cards/card_deck.hpp"
#include "platform/engine/audio.hpp"
#include "platform/engine/behaviour.hpp"
#include "platform/engine/render_components.hpp"
#include "platform/engine/ui_components.hpp"
#include "profile/handoff.hpp"
#include "profile/user_data.hpp"

namespace slots {

inline constexpr const char* kCardGameSceneName = "Blackjack";

class CardGame : public eng::Behaviour {
 public:
  enum class GameState { Invalid = 0, Started = 1 };
  static constexpr float FlyTime = 0.5f;
  static constexpr float kCameraAspect = 0.5859375f;  // 75 / 128

  // --- set in the scene ---------------------------------------------------------
  eng::Ref<CardDeck> Deck;
  eng::Ref<eng::UiText> JokerBr;
  eng::Ref<eng::Button> JokerButton;
  eng::Ref<eng::GameObject> MessageJokerPanel;
  eng::Ref<eng::UiText> WinCoinsText;
  eng::Ref<eng::UiText> WinDealerText;
  eng::Ref<eng::AudioSource> winSound;

  // --- state ------------------------------------------------------------------------
  eng::Ref<UserData> userData;
  BetScore betScore;
  float coins = 0;
  bool lose = false;
  eng::Ref<Card> lastCard;
  std::string selectedColor;
  std::string selectedSymbol;
  std::vector<eng::Ref<Card>> m_dealer;
  GameState m_state = GameState::Invalid;
  int fivejokerbr = 1;
  std::string winsText;

  // Children looked up at start.
  eng::Ref<eng::GameObject> PlayerWins;
  eng::Ref<eng::GameObject> DealerWins;
  eng::Ref<eng::GameObject> NobodyWins;
  eng::Ref<eng::GameObject> DefOkvir;
  eng::Ref<eng::GameObject> deckPlane;

  void Start() override;
  const eng::Operations* operations() const override;

  // --- the scene's controls ---------------------------------------------------------
  void RedButton();
  void BlackButton();
  void PikButton();
  void TrefButton();
  void KaroButton();
  void HercButton();
  void CheckColor();
  void CheckSymbol();
  void Joker();
  void Back();
  // A command from a GameButton; an empty one stands for none.
  void OnButton(const std::string& msg);

  // --- inside the game -------------------------------------------------------------
  void ShowMessage(const std::string& kind);
  void UpdateText();
  void OnHitMe();
  void Clear();
  void HitDealer();
  static std::string GetCardColor(const Card& card);
  // Whether the return to the slot is under way (after a lost guess).
  bool returning() const { return returning_; }

 private:
  eng::Routine OnStop();
  eng::Routine HideJokerPanel();
  // The guess was judged: pays `factor` times the stake, or loses it.
  void Judge(bool right, float factor);
  void KeepAmount();
  void PlayWin();
  void SetJokerText();
  bool returning_ = false;
};

// A push button in the table's 3D space: a press on its collider sends its
// command to the CardGame of its parent object.
class GameButton : public eng::Behaviour {
 public:
  std::string Message;
  void OnMouseDown() override;
};

}  // namespace slots
