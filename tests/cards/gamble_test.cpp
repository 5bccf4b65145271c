// The card gamble scene as the slot opens it: the stake handed over by
// DOUBLE, guesses judged on the card dealt, jokers, the loss and its one way
// back, the 3D buttons' commands, and the stake credited in the slot.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cards/card_game.hpp"
#include "cards/scene_types.hpp"
#include "platform/engine/scene_file.hpp"
#include "platform/engine/settings.hpp"
#include "profile/handoff.hpp"
#include "slot_features/bonus_fixture.hpp"

namespace slots::testing {
namespace {

// Plays the gamble from the slot's side and back. OpenGamble must run first: it sets g and deck,
// which NextCard and Guess use, and balanceInGamble, which ExpectBackInTheSlotWith adds the
// returned amount to. The scene changes on the way, so g, deck and m have to be looked up again
// after each one.
class Gamble : public BonusStage {
 protected:
  void SetUp() override {
    BonusStage::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so this one has to stop
    // by itself before it uses the engine.
    if (HasFatalFailure()) return;
    // The scene's types and its file are registered before a test presses DOUBLE, since that opens
    // the scene by name.
    RegisterCardGameScene(engine);
    eng::RegisterSceneFile(engine, kCardGameSceneName, kCardGameSceneFile);
    Card::LastMat.reset();
    // These coins are static and carry the result from the gamble to the slot, so a value from an
    // earlier test must not remain.
    BetScore::coins = 0;
  }

  // DOUBLE on a standing offer of `stake`; the gamble's first frame has run.
  void OpenGamble(float stake) {
    u->winDoubleBet = true;
    m->totalPayout = stake;
    // Worked out before Double, which takes the stake out of the balance. With 1000 coins and a
    // stake of 250, the slot holds 750 during the gamble, and a collected 500 must bring it to
    // 1250.
    balanceInGamble = u->coins - stake;
    m->Double();
    run.RunFrames(2);
    ASSERT_EQ(engine.activeScene(), std::string(kCardGameSceneName));
    g = engine.FindObjectOfType<CardGame>();
    ASSERT_NE(g, nullptr);
    deck = g->Deck.get();
    ASSERT_NE(deck, nullptr);
  }

  // The card the next deal gives. The first deal of a visit refills and
  // shuffles the pile with the shared generator, so that is done on copies.
  CardDefPtr NextCard() {
    // Once the first card is dealt the pile is neither refilled nor shuffled again, so the next
    // card is simply the one at the back, or null when the pile is spent.
    if (g->m_state == CardGame::GameState::Started) return deck->m_cards.empty() ? nullptr : deck->m_cards.back();
    std::vector<CardDefPtr> pile;
    // Repeats the deck's Reset: the items in list order, each as often as its count says.
    for (const auto& item : deck->m_itemList)
      for (int i = 0; i < item.Count; ++i) pile.push_back(item.Card);
    // A copy, so that looking ahead leaves the shared generator where it was and the real shuffle
    // makes the same draws. Nothing may draw from the shared generator between this call and the
    // deal.
    eng::Random r = engine.random();
    const int n = static_cast<int>(pile.size());
    // Must match the deck's shuffle draw for draw: one j from [0, n) for each i in rising order.
    for (int i = 0; i < n; ++i) std::swap(pile[static_cast<size_t>(i)], pile[static_cast<size_t>(r.Range(0, n))]);
    return pile.back();
  }
  static std::string ColourOf(const CardDef& d) { return d.Symbol == "Heart" || d.Symbol == "Diamond" ? "red" : "black"; }
  static std::string OtherColour(const std::string& c) { return c == "red" ? "black" : "red"; }
  void Guess(const std::string& colour) { colour == "red" ? g->RedButton() : g->BlackButton(); }

  std::string Text(const eng::Ref<eng::UiText>& t) { return t ? t->text : "<none>"; }
  bool Shown(const eng::Ref<eng::UiText>& t) { return t && t->gameObject().activeSelf(); }

  // Back in the slot once the scene has changed and the start routine ran.
  void ExpectBackInTheSlotWith(double credited) {
    ASSERT_EQ(engine.activeScene(), std::string(kPlomvaleSceneName));
    // The slot was loaded anew, so the pointer from before the gamble no longer fits the active
    // scene.
    m = engine.FindObjectOfType<OrventSlots>();
    ASSERT_NE(m, nullptr);
    // Gives the slot's start routine time to add the returned coins to the balance before it is
    // checked.
    run.RunSeconds(0.2);
    EXPECT_DOUBLE_EQ(BetScore::coins, credited);
    EXPECT_DOUBLE_EQ(u->coins, balanceInGamble + credited);
  }

  eng::LogCapture log{engine.log()};
  CardGame* g = nullptr;
  CardDeck* deck = nullptr;
  double balanceInGamble = 0;
};

TEST_F(Gamble, TheSceneStartsWithTheStakeShownAndEveryMessageHidden) {
  u->jokerBr = 3;
  OpenGamble(250);
  EXPECT_FLOAT_EQ(g->coins, 250);
  EXPECT_EQ(Text(g->WinCoinsText), "250");
  EXPECT_EQ(Text(g->JokerBr), "3");
  EXPECT_EQ(g->fivejokerbr, 1);
  // The state stays Invalid until the first deal. That is why the pile is still empty although the
  // 52 definitions exist: the first deal refills and shuffles it.
  EXPECT_EQ(g->m_state, CardGame::GameState::Invalid);
  EXPECT_EQ(deck->m_itemList.size(), 52u);
  EXPECT_TRUE(deck->m_cards.empty());
  // Checked together and fatally, because the lines below dereference these references.
  ASSERT_TRUE(g->PlayerWins && g->DealerWins && g->NobodyWins && g->DefOkvir && g->deckPlane);
  EXPECT_FALSE(g->PlayerWins->activeSelf());
  EXPECT_FALSE(g->DealerWins->activeSelf());
  EXPECT_FALSE(g->NobodyWins->activeSelf());
  EXPECT_FALSE(Shown(g->WinDealerText));
  EXPECT_TRUE(Shown(g->WinCoinsText));
  // The win sound starts muted and is unmuted by the first win.
  EXPECT_TRUE(g->winSound->mute);
  // The hidden win message already carries the stake, so it has the right amount before a guess is
  // won.
  EXPECT_EQ(g->PlayerWins->GetComponent<eng::TextLabel>()->text, g->winsText + "250");
  EXPECT_FLOAT_EQ(engine.Find("Main Camera")->GetComponent<eng::Camera>()->aspect(), 0.5859375f);
  EXPECT_EQ(g->userData.get(), u);
  // The atlas was made from the scene's recipe: every shape of the deck is in one texture.
  const CardAtlas* atlas = engine.FindObjectOfType<CardAtlas>();
  ASSERT_NE(atlas, nullptr);
  for (const char* id : {"Paper", "Back", "A", "10", "K", "Heart", "Club", "H-Jack", "C-King"}) {
    SCOPED_TRACE(id);
    const CardShape* s = atlas->FindById(id);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Image.name, "card_atlas");
    EXPECT_LT(s->Min.x, s->Max.x);
    EXPECT_LT(s->Min.y, s->Max.y);
  }
  EXPECT_NE(engine.resources().Generated("art/card_atlas.svg"), nullptr);
}

// The stake goes 250 x 2 = 500 for the colour, then 500 x 4 = 2000 for the suit, and the slot is
// credited with the final amount, not with the gain.
TEST_F(Gamble, ARightColourDoublesAndARightSuitQuadruplesTheStake) {
  OpenGamble(250);
  const CardDefPtr first = NextCard();
  Guess(ColourOf(*first));
  ASSERT_EQ(g->lastCard->Definition, first);
  EXPECT_FLOAT_EQ(g->coins, 500);
  EXPECT_EQ(Text(g->WinCoinsText), "500");
  EXPECT_FALSE(g->winSound->mute);
  EXPECT_TRUE(g->winSound->isPlaying());

  // The game is started by now, so this reads the back of the real pile instead of working out a
  // shuffle.
  const CardDefPtr second = NextCard();
  // Sets the choice by hand and calls the check directly, so this step does not go through a suit
  // button.
  g->selectedSymbol = second->Symbol;
  g->CheckSymbol();
  EXPECT_FLOAT_EQ(g->coins, 2000);
  EXPECT_EQ(Text(g->WinCoinsText), "2000");
  EXPECT_EQ(g->PlayerWins->GetComponent<eng::TextLabel>()->text, g->winsText + "2000");
  EXPECT_EQ(g->m_dealer.size(), 2u);
  EXPECT_FALSE(g->lose);

  g->Back();
  run.RunFrames(2);
  ExpectBackInTheSlotWith(2000);
}

TEST_F(Gamble, AWrongGuessLosesTheStakeAndReturnsZeroTwoSecondsLaterOnce) {
  u->jokerBr = 4;
  OpenGamble(300);
  // Counted before the losing guess, so that the final comparison shows exactly one scene load for
  // the loss, even with the extra presses in between.
  const int loads = engine.sceneLoads();
  Guess(OtherColour(ColourOf(*NextCard())));
  EXPECT_TRUE(g->lose);
  EXPECT_FLOAT_EQ(g->coins, 0);
  EXPECT_EQ(Text(g->WinCoinsText), "0");
  EXPECT_TRUE(Shown(g->WinDealerText));
  EXPECT_FALSE(Shown(g->WinCoinsText));
  EXPECT_TRUE(g->returning());
  // The loss sound's carrier is hidden, so its clip plays on the controller's own source.
  const auto* own = g->gameObject().GetComponent<eng::AudioSource>();
  ASSERT_NE(own, nullptr);
  ASSERT_FALSE(own->oneShots().empty());
  EXPECT_EQ(own->oneShots().back().clip.name, "gamble_loss");

  // The on-screen guesses and the joker do nothing more: no card, no joker spent.
  g->RedButton();
  g->BlackButton();
  g->HercButton();
  g->Joker();
  EXPECT_EQ(g->m_dealer.size(), 1u);
  EXPECT_EQ(u->jokerBr, 4);
  EXPECT_FLOAT_EQ(g->coins, 0);

  // 1.9 s and then 0.2 s more put the return between 1.9 and 2.1 s after the loss.
  run.RunSeconds(1.9);
  EXPECT_EQ(engine.activeScene(), std::string(kCardGameSceneName));
  run.RunSeconds(0.2);
  EXPECT_EQ(engine.sceneLoads(), loads + 1);
  ExpectBackInTheSlotWith(0);
}

TEST_F(Gamble, CollectingAtOnceReturnsTheStakeUnchanged) {
  OpenGamble(250);
  Tap(UiPoint("CollectButton"));
  run.RunFrames(1);
  ExpectBackInTheSlotWith(250);
}

TEST_F(Gamble, JokersDoubleWhateverTheCardAndTheFifthClosesTheButtonForFiveSeconds) {
  u->jokerBr = 7;
  OpenGamble(250);
  eng::Button* button = g->JokerButton.get();
  ASSERT_NE(button, nullptr);
  for (int i = 1; i <= 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(button->IsInteractable());
    Tap(UiPoint("JokerButton"));
    EXPECT_EQ(g->m_dealer.size(), static_cast<size_t>(i));
    // Each joker doubles the stake, so after i of them it is 250 x 2^i: 500 after the first and
    // 8000 after the fifth.
    EXPECT_FLOAT_EQ(g->coins, 250.0f * static_cast<float>(1 << i));
    EXPECT_EQ(u->jokerBr, 7 - i);
    EXPECT_EQ(Text(g->JokerBr), std::to_string(7 - i));
  }
  EXPECT_FLOAT_EQ(g->coins, 8000);
  EXPECT_FALSE(button->IsInteractable());
  EXPECT_TRUE(g->MessageJokerPanel->activeSelf());
  // The count left, 7 - 5 = 2, is also written to the settings, not just to the user data.
  EXPECT_EQ(engine.settings().GetInt("JokerBr"), 2);
  // A joker asked for another way after the fifth spends nothing.
  g->OnButton("joker");
  EXPECT_EQ(u->jokerBr, 2);
  EXPECT_FLOAT_EQ(g->coins, 8000);
  // 4.8 s and then 0.3 s more bracket the five seconds. Only the message goes away then: the
  // button stays disabled.
  run.RunSeconds(4.8);
  EXPECT_TRUE(g->MessageJokerPanel->activeSelf());
  run.RunSeconds(0.3);
  EXPECT_FALSE(g->MessageJokerPanel->activeSelf());
  EXPECT_FALSE(button->IsInteractable());
}

TEST_F(Gamble, AJokerWithNoneLeftChangesNothing) {
  u->jokerBr = 0;
  OpenGamble(250);
  g->Joker();
  EXPECT_EQ(u->jokerBr, 0);
  EXPECT_FLOAT_EQ(g->coins, 250);
  EXPECT_TRUE(g->m_dealer.empty());
  EXPECT_EQ(Text(g->JokerBr), "0");
  // A refused joker does not count towards the limit of five either.
  EXPECT_EQ(g->fivejokerbr, 1);
}

TEST_F(Gamble, GameButtonCommandsAreLookedUpExactly) {
  struct Case {
    const char* msg;
    size_t cards;        // dealt after it
    const char* symbol;  // selectedSymbol after it ("" = unchanged)
    const char* colour;
  };
  // "karo" and "Red" are near misses of "karon" and "red": a command must match in full and in
  // case, or it deals nothing and leaves both choices empty.
  const Case cases[] = {
      {"pik", 1, "Spade", ""},  {"herc", 1, "Heart", ""}, {"karon", 1, "Diamond", ""}, {"tref", 1, "Club", ""},
      {"red", 1, "", "red"},    {"black", 1, "", "black"}, {"joker", 1, "", ""},       {"karo", 0, "", ""},
      {"Red", 0, "", ""},       {"lose", 0, "", ""},      {"", 0, "", ""},
  };
  u->jokerBr = 1;
  OpenGamble(100);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.msg);
    // Each command on a fresh visit that has not lost.
    g->Clear();
    // An Invalid state makes the next deal refill and shuffle the pile, so the rows do not use up
    // one another's cards.
    g->m_state = CardGame::GameState::Invalid;
    // The guesses here are not matched to the card, so a row may lose. With lose still set, the
    // next command would collect instead of dealing.
    g->lose = false;
    g->coins = 100;
    g->selectedSymbol.clear();
    g->selectedColor.clear();
    u->jokerBr = 1;
    log.Clear();
    g->OnButton(c.msg);
    EXPECT_TRUE(log.Contains(std::string("OnButton = ") + c.msg));
    EXPECT_EQ(g->m_dealer.size(), c.cards);
    EXPECT_EQ(g->selectedSymbol, c.symbol);
    EXPECT_EQ(g->selectedColor, c.colour);
  }
  // No frame runs inside the loop, so the delayed return of a lost row has had no time to change
  // the scene.
  EXPECT_EQ(engine.activeScene(), std::string(kCardGameSceneName));
  g->lose = false;
  g->OnButton("collect");
  run.RunFrames(1);
  EXPECT_EQ(engine.activeScene(), std::string(kPlomvaleSceneName));
}

TEST_F(Gamble, ThePlaquesOnTheTableSendTheirCommandsWhenPressed) {
  OpenGamble(100);
  struct Plaque {
    const char* object;
    const char* symbol;
  };
  for (const Plaque& p : {Plaque{"DiamondButton", "Diamond"}, Plaque{"SpadeButton", "Spade"}, Plaque{"HeartButton", "Heart"},
                          Plaque{"ClubButton", "Club"}}) {
    SCOPED_TRACE(p.object);
    // The plaque before may have been a wrong guess, and after a loss a press collects instead of
    // choosing a suit.
    g->lose = false;
    eng::GameObject* plaque = FindAny(p.object);
    ASSERT_NE(plaque, nullptr);
    EXPECT_NE(plaque->GetComponent<GameButton>(), nullptr);
    const eng::Camera* cam = engine.Find("Main Camera")->GetComponent<eng::Camera>();
    // The plaques are objects in the 3D scene, so the tap point comes from projecting the plaque's
    // position through the camera; only x and y of the result are used.
    const eng::Vec3 at = cam->WorldToScreenPoint(plaque->transform().position());
    Tap({at.x, at.y});
    EXPECT_EQ(g->selectedSymbol, p.symbol);
  }
}

TEST_F(Gamble, AFingerPressesAPlaqueWhenNoSceneBeforeLetTouchesPress) {
  // As when the page opens the gamble first: nothing has let touches press yet.
  engine.input().simulateMouseWithTouches = false;
  OpenGamble(100);
  g->lose = false;
  eng::GameObject* plaque = FindAny("HeartButton");
  ASSERT_NE(plaque, nullptr);
  const eng::Vec3 at = engine.Find("Main Camera")->GetComponent<eng::Camera>()->WorldToScreenPoint(plaque->transform().position());
  engine.input().InjectTouchTap({at.x, at.y});
  run.RunFrames(3);
  EXPECT_EQ(g->selectedSymbol, "Heart");
}

TEST_F(Gamble, AfterALossAnyGameButtonCollectsAtOnce) {
  OpenGamble(200);
  Guess(OtherColour(ColourOf(*NextCard())));
  ASSERT_TRUE(g->lose);
  log.Clear();
  g->OnButton("red");
  EXPECT_TRUE(log.Contains("OnButton = red"));
  // Still the one card of the lost guess: the command was logged but dealt nothing.
  EXPECT_EQ(g->m_dealer.size(), 1u);
  run.RunFrames(1);  // at once, not after the 2 s
  ExpectBackInTheSlotWith(0);
}

TEST_F(Gamble, CardsFlyFromTheDeckIntoARowAndTurnFaceUp) {
  u->jokerBr = 3;
  OpenGamble(100);
  const eng::Vec3 deckAt = g->deckPlane->transform().position();
  const float sx = g->deckPlane->transform().localScale().x;
  // Jokers win whatever is dealt, so three cards land on the table without a loss ending the
  // deals.
  for (int k = 0; k < 3; ++k) g->Joker();
  ASSERT_EQ(g->m_dealer.size(), 3u);
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    Card* card = g->m_dealer[static_cast<size_t>(k)].get();
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->m_built);
    // No frame has run since the deals, so the cards are still at the start of their flight.
    EXPECT_TRUE(card->m_flying);
    EXPECT_EQ(card->m_flySource, deckAt);
    const float fk = static_cast<float>(k);
    // Cards stand half a deck width scale apart, starting at -2. Each lies 0.01 nearer to the
    // viewer than the one before, so that overlapping cards have a fixed order.
    EXPECT_FLOAT_EQ(card->m_flyTarget.x, sx * fk * 0.5f - 2);
    EXPECT_FLOAT_EQ(card->m_flyTarget.y, 2.5f);
    EXPECT_FLOAT_EQ(card->m_flyTarget.z, fk * -0.01f);
    EXPECT_FLOAT_EQ(card->m_flyDuration, CardGame::FlyTime);
    EXPECT_EQ(card->transform().localScale(), g->deckPlane->transform().localScale());
    EXPECT_EQ(card->transform().parent(), &deck->transform());
    eng::Transform* frame = card->transform().Find("Okvir");
    ASSERT_NE(frame, nullptr);
    // Puts the frame between the card's paper at 0 and its face layer at -0.01.
    EXPECT_EQ(frame->localPosition(), (eng::Vec3{0, 0, -0.005f}));
    EXPECT_EQ(frame->gameObject().GetComponent<eng::SpriteRenderer>()->sprite,
              g->DefOkvir->GetComponent<eng::SpriteRenderer>()->sprite);
  }
  // The scene's deck is scaled 0.8: the row starts at -2, -1.6, -1.2.
  EXPECT_FLOAT_EQ(sx, 0.8f);
  EXPECT_FLOAT_EQ(g->m_dealer[1]->m_flyTarget.x, -1.6f);
  EXPECT_FLOAT_EQ(g->m_dealer[2]->m_flyTarget.x, -1.2f);
  run.RunSeconds(0.6);
  for (const auto& c : g->m_dealer) {
    EXPECT_FALSE(c->m_flying);
    // Compared exactly: the end of the flight sets the target itself and does not stop at the last
    // interpolated point.
    EXPECT_EQ(c->transform().position(), c->m_flyTarget);
    EXPECT_EQ(c->transform().rotation(), eng::Quat::Identity());
  }
}

TEST_F(Gamble, WithThePileSpentAGuessIsJudgedOnTheLastCard) {
  OpenGamble(100);
  const CardDefPtr first = NextCard();
  Guess(ColourOf(*first));
  ASSERT_FLOAT_EQ(g->coins, 200);
  // Empties the pile in the middle of a visit. The state is Started, so the guess does not refill
  // it; the card already on the table is judged again and the stake goes from 200 to 400.
  deck->m_cards.clear();
  Guess(ColourOf(*first));
  EXPECT_EQ(g->m_dealer.size(), 1u);
  EXPECT_EQ(g->lastCard->Definition, first);
  EXPECT_FLOAT_EQ(g->coins, 400);
}

TEST_F(Gamble, AWinInTheSlotDoubledAndCollectedComesBackCountedUp) {
  // Reels of one symbol pay on every line; the win stands as the double-up offer.
  Face face{};
  SpinTo(face);
  ASSERT_TRUE(u->winDoubleBet);
  const double win = m->totalPayout;
  ASSERT_GT(win, 0);
  run.RunSeconds(3);  // the win's count-up done
  // Read after the win has been paid in, so DOUBLE must take exactly the win out again.
  const double before = u->coins;
  Tap(ScreenOf(F::Double));
  run.RunFrames(1);
  ASSERT_EQ(engine.activeScene(), std::string(kCardGameSceneName));
  EXPECT_DOUBLE_EQ(u->coins, before - win);
  g = engine.FindObjectOfType<CardGame>();
  ASSERT_NE(g, nullptr);
  deck = g->Deck.get();
  run.RunFrames(1);
  EXPECT_FLOAT_EQ(g->coins, static_cast<float>(win));

  Guess(ColourOf(*NextCard()));
  ASSERT_FLOAT_EQ(g->coins, static_cast<float>(2 * win));
  Tap(UiPoint("CollectButton"));
  run.RunFrames(2);
  ASSERT_EQ(engine.activeScene(), std::string(kPlomvaleSceneName));
  m = engine.FindObjectOfType<OrventSlots>();
  ASSERT_NE(m, nullptr);
  run.RunFrames(2);
  // The balance was before - win during the gamble and gets 2 x win back, which leaves before +
  // win.
  EXPECT_DOUBLE_EQ(u->coins, before + win);
  EXPECT_LT(u->fluxCoins, u->coins);  // the display counts up to it
  run.RunSeconds(5);
  EXPECT_DOUBLE_EQ(u->fluxCoins, u->coins);
  EXPECT_DOUBLE_EQ(m->totalPayout, 2 * win);
}

}  // namespace
}  // namespace slots::testing
