// The memory game played through its scene: turns by the pointer, the end
// of the game, the reveal, the hand-back and the way out.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "memory_fixture.hpp"
#include "platform/engine/json_content.hpp"
#include "platform/engine/ui_components.hpp"

namespace slots::testing {
namespace {

TEST_F(MemoryGame, TheFirstThreeTurnedOfOnePictureEndTheGameWithItsValue) {
  Load();
  ASSERT_EQ(Cards().size(), 18u);
  eng::LogCapture log(engine.log());
  const std::vector<MemoryCard*> three = CardsOf(4);
  ASSERT_EQ(three.size(), 3u);
  const int value = three[0]->cardValue;
  ASSERT_EQ(value, shuffle->value[4]);
  EXPECT_TRUE(Shown("StartText"));
  EXPECT_FALSE(Shown("EndText"));

  for (int i = 0; i < 3; ++i) {
    Tap(three[static_cast<size_t>(i)]);
    EXPECT_TRUE(three[static_cast<size_t>(i)]->selected);
    EXPECT_EQ(logic->cardsOpen, i + 1);
    EXPECT_EQ(logic->numMatchedCards, i + 1);
  }
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"Broj karata koje se poklapaju: 1", "Broj karata koje se poklapaju: 2",
                                                  "Broj karata koje se poklapaju: 3",
                                                  "Game has ended, number of tries: 3",
                                                  "dobili ste: " + std::to_string(value)}));
  EXPECT_EQ(logic->winScore, value);
  EXPECT_EQ(MemoryScore::coins, value);
  EXPECT_FALSE(click->enabled());
  for (MemoryCard* c : Cards()) EXPECT_EQ(c->winner, c->cardnumber == 4);
  // The end display: the jingle, the end text for the start text, the prize.
  EXPECT_FALSE(Shown("StartText"));
  EXPECT_TRUE(Shown("EndText"));
  EXPECT_EQ(FindAny("Prize")->GetComponent<eng::UiText>()->text, std::to_string(value) + " coins");
  EXPECT_TRUE(FindAny("UI Root")->GetComponent<eng::AudioSource>()->isPlaying());
  // A turned card shows its picture and made the turn sound.
  run.RunSeconds(0.6);
  EXPECT_TRUE(FaceUp(three[0]));
}

TEST_F(MemoryGame, ClicksOnEmptySpaceOrAFaceUpCardChangeNothing) {
  Load();
  MemoryCard* first = Cards().front();
  Tap(first);
  ASSERT_EQ(logic->cardsOpen, 1);
  eng::LogCapture log(engine.log());
  Tap(first);                 // already face up
  TapAt({4, 4});              // the screen's corner: the table's rim, no card
  TapAt(ScreenOf({0, 0, 9})); // far beyond the last row
  EXPECT_EQ(logic->cardsOpen, 1);
  EXPECT_EQ(logic->nroftries, 1);
  EXPECT_TRUE(log.lines().empty());
  const std::vector<MemoryCard*> cards = Cards();
  EXPECT_EQ(std::count_if(cards.begin(), cards.end(), [](MemoryCard* c) { return c->selected; }), 1);
}

// The worst deal for the player: two of every picture come up first, so the
// game ends on turn 2P + 1, the last the turn slots have room for at 9 pictures.
TEST_F(MemoryGame, TwoOfEveryPictureFirstEndsOnTheLastPossibleTurn) {
  for (size_t pictures : {4u, 9u}) {
    SCOPED_TRACE(pictures);
    Load(pictures);
    ASSERT_EQ(Cards().size(), pictures * 3);
    for (int copy = 0; copy < 2; ++copy)
      for (int p = 0; p < static_cast<int>(pictures); ++p) CardsOf(p)[static_cast<size_t>(copy)]->Show();
    EXPECT_FALSE(logic->ended());
    EXPECT_EQ(logic->cardsOpen, static_cast<int>(pictures) * 2);
    CardsOf(1)[2]->Show();
    EXPECT_TRUE(logic->ended());
    EXPECT_EQ(logic->nroftries, memory::LastPossibleTurn(static_cast<int>(pictures)));
    EXPECT_EQ(logic->winScore, 200);
    EXPECT_EQ(MemoryScore::coins, 200);
  }
}

// Over many deals, turning the cards by the pointer in a random order, the
// game ends by turn 2P + 1 and pays the value of the picture that completed.
TEST_F(MemoryGame, ShuffledDealsEndByTheLastPossibleTurn) {
  for (size_t pictures : {4u, 9u}) {
    SCOPED_TRACE(pictures);
    int latest = 0;
    for (uint64_t deal = 1; deal <= 40; ++deal) {
      Load(pictures, deal);
      std::vector<MemoryCard*> order = Cards();
      memory::DrawFromRemaining(order, [&](int n) { return engine.random().Range(0, n); });
      int turns = 0;
      MemoryCard* last = nullptr;
      for (MemoryCard* c : order) {
        if (logic->ended()) break;
        Tap(c);
        last = c;
        ++turns;
      }
      ASSERT_TRUE(logic->ended());
      ASSERT_LE(turns, memory::LastPossibleTurn(static_cast<int>(pictures)));
      EXPECT_EQ(logic->nroftries, turns);
      EXPECT_EQ(logic->winScore, last->cardValue);
      EXPECT_EQ(CardsOf(last->cardnumber).size(), 3u);
      for (MemoryCard* c : CardsOf(last->cardnumber)) EXPECT_TRUE(c->selected && c->winner);
      latest = std::max(latest, turns);
    }
    EXPECT_GE(latest, 4);  // the random order did not always pick a triple first
  }
}

TEST_F(MemoryGame, AfterTheEndClicksDoNothingAndTheRestTurnOverOneByOne) {
  Load(4u);
  const std::vector<MemoryCard*> cards = Cards();
  // One stray card, then the triple of picture 2.
  MemoryCard* stray = CardsOf(0)[0];
  stray->Show();
  for (MemoryCard* c : CardsOf(2)) c->Show();
  ASSERT_TRUE(logic->ended());
  const double end = engine.time().time;

  // Every face-down card: when its turn starts, in dealing order.
  std::vector<MemoryCard*> faceDown;
  for (MemoryCard* c : cards)
    if (!c->selected) faceDown.push_back(c);
  ASSERT_EQ(faceDown.size(), 8u);
  std::vector<double> started(faceDown.size(), -1);
  auto watch = [&] {
    for (size_t i = 0; i < faceDown.size(); ++i)
      if (started[i] < 0 && faceDown[i]->gameObject().GetComponent<eng::Animation>()->IsPlaying("Flip_show"))
        started[i] = engine.time().time - end;
  };

  TapAt(ScreenOf(faceDown[0]->transform().position()));  // clicks do nothing now
  watch();
  EXPECT_FALSE(faceDown[0]->selected);
  EXPECT_EQ(logic->nroftries, 4);
  // Full brightness until the first second is over.
  run.RunSeconds(0.9);
  for (MemoryCard* c : cards) EXPECT_EQ(PictureColor(c), eng::Color::White());
  while (engine.time().time - end < 1 + 0.3 * 8 + 0.5) {
    run.RunFrames(1);
    watch();
  }
  for (MemoryCard* c : cards) {
    const eng::Color want = c->winner ? eng::Color::White() : eng::Color{0.5f, 0.5f, 0.5f, 0.5f};
    EXPECT_EQ(PictureColor(c), want) << c->cardnumber;
    EXPECT_TRUE(FaceUp(c));
  }
  const double frame = run.step() + 1e-6;
  for (size_t i = 0; i < started.size(); ++i) EXPECT_NEAR(started[i], 1 + 0.3 * static_cast<double>(i), frame) << i;
  EXPECT_EQ(logic->nroftries, 4);
}

TEST_F(MemoryGame, FourPicturesAreDealtInFourRowsOfThree) {
  Load(4u);
  const std::vector<MemoryCard*> cards = Cards();
  ASSERT_EQ(cards.size(), 12u);
  ASSERT_EQ(memory::DealRows(12), 4);
  const eng::Vec3 first = cards.front()->transform().position(), last = cards.back()->transform().position();
  EXPECT_NEAR(first.x, -1.18f, 1e-4f);
  EXPECT_NEAR(first.z, -2.03f, 1e-4f);
  EXPECT_NEAR(last.x, 1.16f, 1e-4f);
  EXPECT_NEAR(last.z, 1.48f, 1e-4f);
  for (size_t j = 0; j < cards.size(); ++j) {
    EXPECT_EQ(cards[j]->transform().position(), memory::DealPosition(static_cast<int>(j), 4)) << j;
    EXPECT_EQ(cards[j]->cardnumber, shuffle->cardslist[j].number);
    EXPECT_EQ(cards[j]->PictureMaterial()->mainTexture, shuffle->cardslist[j].texture);
  }
  for (int p = 0; p < 4; ++p) EXPECT_EQ(CardsOf(p).size(), 3u);
}

TEST_F(MemoryGame, LeavingBeforeTheEndHandsBackNothing) {
  Load();
  Tap(CardsOf(0)[0]);
  Tap(CardsOf(0)[1]);
  // The back key is not offered while the game runs: the player stays.
  BackKey();
  EXPECT_EQ(engine.activeScene(), "memory_under_test");
  // Leaving anyway (the button's operation) takes nothing with it.
  FindAny("BackButton")->GetComponent<Memory::LoadLevelButton>()->Back();
  run.RunFrames(1);
  EXPECT_EQ(engine.activeScene(), DefData::mainScene);
  EXPECT_EQ(MemoryScore::coins, 0);
}

TEST_F(MemoryGame, TheBackKeyLeavesOnceTheBackButtonIsOfferedWithThePrizeKept) {
  Load();
  EXPECT_FALSE(Shown("BackButton"));
  for (MemoryCard* c : CardsOf(1)) Tap(c);
  ASSERT_TRUE(Shown("BackButton"));
  const double prize = MemoryScore::coins;
  EXPECT_GT(prize, 0);
  BackKey();  // during the reveal: the prize is handed over already
  EXPECT_EQ(engine.activeScene(), DefData::mainScene);
  EXPECT_EQ(MemoryScore::coins, prize);
}

TEST_F(MemoryGame, TheBackButtonGoesToItsSceneOrToTheSlotWithoutOne) {
  engine.RegisterScene("Elsewhere", [](eng::Engine& e) { e.CreateGameObject("Elsewhere"); });
  for (const std::string& level : {std::string("Elsewhere"), std::string(), std::string("NoSuchScene")}) {
    SCOPED_TRACE(level);
    Load();
    for (MemoryCard* c : CardsOf(3)) c->Show();
    auto* back = FindAny("BackButton")->GetComponent<Memory::LoadLevelButton>();
    back->LevelName = level;
    eng::LogCapture log(engine.log());
    // Pressed on the screen, where the button is drawn.
    const eng::Rect r = FindAny("BackButton")->GetComponent<eng::Image>()->ScreenRect(
        {static_cast<float>(engine.screen().width), static_cast<float>(engine.screen().height)});
    TapAt({r.x + r.width / 2, r.y + r.height / 2});
    run.RunFrames(1);
    EXPECT_EQ(engine.activeScene(), level == "Elsewhere" ? "Elsewhere" : DefData::mainScene);
    EXPECT_EQ(log.ContainsSubstring("no scene \"NoSuchScene\""), level == "NoSuchScene");
  }
}

TEST_F(MemoryGame, APictureSetTheGameCannotHoldIsRefusedWhenTheSceneLoads) {
  struct Case {
    size_t pictures, values;
    const char* message;
  };
  const Case cases[] = {
      {10, 10, "memorygame_qx.json: objects/Main Camera/Shuffle.cards: at most 9 pictures (the 20 turn slots hold a "
               "game of 9 pictures), got 10"},
      {6, 5, "memorygame_qx.json: objects/Main Camera/Shuffle.value: one coin value per picture: 6 pictures in "
             "\"cards\" but 5 values in \"value\""},
      {6, 7, "memorygame_qx.json: objects/Main Camera/Shuffle.value: one coin value per picture: 6 pictures in "
             "\"cards\" but 7 values in \"value\""},
      {0, 0, "memorygame_qx.json: objects/Main Camera/Shuffle.cards: at least one picture with its coin value"},
  };
  engine.LoadSceneNow(DefData::mainScene);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    eng::RegisterSceneFile(engine, "bad_memory", kMemoryGameSceneFile,
                           [c](nlohmann::json& doc) { SetPictures(doc, c.pictures, c.values); });
    eng::LogCapture log(engine.log());
    try {
      engine.LoadSceneNow("bad_memory");
      ADD_FAILURE() << "loaded";
    } catch (const eng::ContentError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
    EXPECT_EQ(engine.activeScene(), DefData::mainScene);
    EXPECT_NE(engine.Find("SlotStandIn"), nullptr);
    EXPECT_EQ(engine.FindObjectOfType<Shuffle>(), nullptr);
  }
}

}  // namespace
}  // namespace slots::testing
