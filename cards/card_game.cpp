#include "cards/card_game.hpp"

#include <fmt/format.h>

#include "platform/engine/camera.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/input.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/settings.hpp"
#include "platform/engine/time.hpp"
#include "profile/find_profile.hpp"
#include "profile/handoff_trip.hpp"

namespace slots {

namespace {

eng::GameObject* Child(eng::GameObject& parent, const char* name) {
  eng::Transform* t = parent.transform().Find(name);
  return t ? &t->gameObject() : nullptr;
}

void Show(eng::GameObject* go, bool on) {
  if (go) go->SetActive(on);
}

std::string Whole(float v) { return fmt::format("{:.0f}", v); }

}  // namespace

const eng::Operations* CardGame::operations() const {
  static const eng::Operations ops = eng::Operations()
                                         .Add("RedButton", &CardGame::RedButton)
                                         .Add("BlackButton", &CardGame::BlackButton)
                                         .Add("PikButton", &CardGame::PikButton)
                                         .Add("TrefButton", &CardGame::TrefButton)
                                         .Add("KaroButton", &CardGame::KaroButton)
                                         .Add("HercButton", &CardGame::HercButton)
                                         .Add("CheckColor", &CardGame::CheckColor)
                                         .Add("CheckSymbol", &CardGame::CheckSymbol)
                                         .Add("Joker", &CardGame::Joker)
                                         .Add("Back", &CardGame::Back)
                                         .Add("OnButton", &CardGame::OnButton);
  return &ops;
}

void CardGame::Start() {
  // 1. The profile that came over from the slot.
  userData = FindProfile(engine());
  // 2. The deck's composition; the pile fills at the first deal.
  m_state = GameState::Invalid;
  if (CardDeck* deck = Deck.get()) deck->Initialize();
  // 3. The messages, all hidden; the win jingle muted.
  eng::GameObject& self = gameObject();
  PlayerWins = Child(self, "MessagePlayerWins");
  DealerWins = Child(self, "MessageDealerWins");
  NobodyWins = Child(self, "MessageTie");
  DefOkvir = Child(self, "DefOkvir");
  deckPlane = Child(self, "Deck-Plane");
  Show(PlayerWins.get(), false);
  Show(DealerWins.get(), false);
  if (eng::AudioSource* s = winSound.get()) s->mute = true;
  if (eng::UiText* t = WinDealerText.get()) Show(&t->gameObject(), false);
  Show(NobodyWins.get(), false);
  // 4-5. The stake the slot handed over; the win label's prefix.
  coins = static_cast<float>(betScore.getCoins());
  if (eng::GameObject* p = PlayerWins.get())
    if (auto* label = p->GetComponent<eng::TextLabel>()) winsText = label->text;
  // 6.
  ShowMessage("Player");
  UpdateText();
  // 7. The table is laid out for a 75:128 screen.
  if (eng::GameObject* cam = Find("Main Camera"))
    if (auto* c = cam->GetComponent<eng::Camera>()) c->SetAspect(kCameraAspect);
  // 8.
  fivejokerbr = 1;
  SetJokerText();
  // The plaques on the table take pointer presses: a finger presses them too,
  // whichever scene ran before (the page can open this one first).
  input().simulateMouseWithTouches = true;
}

void CardGame::ShowMessage(const std::string& kind) {
  if (kind == "Dealer") {
    Show(PlayerWins.get(), false);
    if (eng::UiText* t = WinDealerText.get()) Show(&t->gameObject(), true);
    if (eng::UiText* t = WinCoinsText.get()) Show(&t->gameObject(), false);
    Show(NobodyWins.get(), false);
  } else if (kind == "Player") {
    if (eng::AudioSource* s = winSound.get()) s->Play();
    Show(DealerWins.get(), false);
    Show(NobodyWins.get(), false);
  } else {
    Show(PlayerWins.get(), false);
    Show(DealerWins.get(), false);
    Show(NobodyWins.get(), false);
  }
}

void CardGame::UpdateText() {
  if (eng::GameObject* p = PlayerWins.get())
    if (auto* label = p->GetComponent<eng::TextLabel>()) label->text = winsText + Whole(coins);
  if (eng::UiText* t = WinCoinsText.get()) t->text = Whole(coins);
}

void CardGame::SetJokerText() {
  if (eng::UiText* t = JokerBr.get()) t->text = std::to_string(userData ? userData->jokerBr : 0);
}

// --- dealing ------------------------------------------------------------------------

void CardGame::OnHitMe() {
  if (m_state == GameState::Started) {
    HitDealer();
    return;
  }
  ShowMessage("");
  Clear();
  if (CardDeck* deck = Deck.get()) deck->Shuffle();
  HitDealer();
  m_state = GameState::Started;
}

void CardGame::Clear() {
  for (const eng::Ref<Card>& c : m_dealer)
    if (Card* card = c.get()) engine().DestroyImmediate(&card->gameObject());
  m_dealer.clear();
  if (CardDeck* deck = Deck.get()) deck->Reset();
}

void CardGame::HitDealer() {
  CardDeck* deck = Deck.get();
  if (!deck) return;
  CardDefPtr def = deck->Pop();
  if (!def) return;  // the pile is spent: the last card stays the one judged

  eng::GameObject& go = engine().CreateGameObject("Card", &deck->transform());
  Card& card = go.AddComponent<Card>();
  card.Definition = def;
  card.TryBuild();

  const int n = static_cast<int>(m_dealer.size());
  const eng::Vec3 from = deckPlane ? deckPlane->transform().position() : deck->transform().position();
  const eng::Vec3 scale = deckPlane ? deckPlane->transform().localScale() : eng::Vec3{1, 1, 1};
  go.transform().SetPosition(from);
  go.transform().SetLocalScale(scale);
  m_dealer.emplace_back(&card);
  // Each card lies on top of the ones dealt before it.
  if (auto* r = go.GetComponent<eng::MeshRenderer>()) r->sortingOrder = 10 + 2 * n;

  const float fn = static_cast<float>(n);
  card.m_flying = true;
  card.m_flyTime = static_cast<float>(time().time);
  card.m_flyDuration = FlyTime;
  card.m_flySource = from;
  card.m_flyTarget = {scale.x * fn * 0.5f - 2, 2.5f, fn * -0.01f};
  lastCard = &card;

  eng::GameObject& frame = engine().CreateGameObject("Okvir", &go.transform());
  frame.transform().SetLocalPosition({0, 0, -0.005f});
  frame.transform().SetLocalScale({1, 1, 1});
  auto& sprite = frame.AddComponent<eng::SpriteRenderer>();
  if (eng::GameObject* def0 = DefOkvir.get())
    if (auto* src = def0->GetComponent<eng::SpriteRenderer>()) {
      sprite.sprite = src->sprite;
      sprite.color = src->color;
    }
  sprite.sortingOrder = 11 + 2 * n;
}

std::string CardGame::GetCardColor(const Card& card) {
  const std::string& s = card.Definition ? card.Definition->Symbol : std::string();
  return s == "Heart" || s == "Diamond" ? "red" : "black";
}

// --- guesses --------------------------------------------------------------------------

void CardGame::RedButton() {
  selectedColor = "red";
  CheckColor();
}
void CardGame::BlackButton() {
  selectedColor = "black";
  CheckColor();
}
void CardGame::PikButton() {
  selectedSymbol = "Spade";
  CheckSymbol();
}
void CardGame::TrefButton() {
  selectedSymbol = "Club";
  CheckSymbol();
}
void CardGame::KaroButton() {
  selectedSymbol = "Diamond";
  CheckSymbol();
}
void CardGame::HercButton() {
  selectedSymbol = "Heart";
  CheckSymbol();
}

// Once a guess has failed the stake is gone and the way back is under way:
// the guesses and the joker do nothing more.
void CardGame::CheckColor() {
  if (lose) return;
  OnHitMe();
  const Card* card = lastCard.get();
  if (!card) return;
  Judge(selectedColor == GetCardColor(*card), 2);
}

void CardGame::CheckSymbol() {
  if (lose) return;
  OnHitMe();
  const Card* card = lastCard.get();
  if (!card || !card->Definition) return;
  Judge(selectedSymbol == card->Definition->Symbol, 4);
}

// Plays the sound a message object carries; a hidden carrier's clip plays on
// the controller's own source, so the sound is heard all the same.
static void PlayCarried(eng::GameObject* carrier, eng::AudioSource* fallback) {
  if (!carrier) return;
  auto* s = carrier->GetComponent<eng::AudioSource>();
  if (!s) return;
  if (carrier->activeInHierarchy())
    s->Play();
  else if (fallback)
    fallback->PlayOneShot(s->clip, s->volume);
}

void CardGame::PlayWin() {
  ShowMessage("Player");
  if (eng::AudioSource* s = winSound.get()) {
    s->mute = false;
    s->Play();
  }
  PlayCarried(PlayerWins.get(), gameObject().GetComponent<eng::AudioSource>());
}

// Every decided guess is handed back and stored before it is shown, so a
// kill from here on neither loses the amount nor pays it twice.
void CardGame::KeepAmount() {
  betScore.setCoins(coins);
  KeepTripResult(engine());
}

void CardGame::Judge(bool right, float factor) {
  if (right) {
    coins = coins * factor;
    KeepAmount();
    PlayWin();
    UpdateText();
    return;
  }
  coins = 0;
  KeepAmount();
  ShowMessage("Dealer");
  lose = true;
  auto* own = gameObject().GetComponent<eng::AudioSource>();
  if (own) own->Stop();
  UpdateText();
  PlayCarried(DealerWins.get(), own);
  // One way back only.
  if (!returning_) {
    returning_ = true;
    StartCoroutine(OnStop(), "OnStop");
  }
}

eng::Routine CardGame::OnStop() {
  co_await eng::Wait(2);
  Back();
}

// --- jokers -----------------------------------------------------------------------------

void CardGame::Joker() {
  // Nothing after a lost guess, and no more than five in a visit (the button
  // is off after the fifth; a 3D button must not get round that).
  if (lose || fivejokerbr > 5) return;
  UserData* u = userData.get();
  if (!u) return;
  u->jokerBr -= 1;
  if (fivejokerbr == 5) {
    if (eng::Button* b = JokerButton.get()) b->interactable = false;
    Show(MessageJokerPanel.get(), true);
    StartCoroutine(HideJokerPanel(), "HideJokerPanel");
  }
  if (u->jokerBr < 0) {
    u->jokerBr = 0;
  } else {
    fivejokerbr += 1;
    OnHitMe();
    coins = coins * 2;
    KeepAmount();
    PlayWin();
    UpdateText();
  }
  // A spent joker stays spent, whatever happens to the visit.
  settings().SetInt("JokerBr", u->jokerBr);
  SetJokerText();
}

eng::Routine CardGame::HideJokerPanel() {
  co_await eng::Wait(5);
  Show(MessageJokerPanel.get(), false);
}

// --- the way back -----------------------------------------------------------------------

void CardGame::Back() {
  KeepAmount();
  engine().ExitScene(DefData::mainScene);
}

void CardGame::OnButton(const std::string& msg) {
  log().Write("OnButton = " + msg);
  std::string command = lose ? std::string("collect") : msg;
  if (command.empty()) return;
  if (command == "collect") {
    Back();
  } else if (command == "lose") {
    // nothing
  } else if (command == "red") {
    selectedColor = "red";
    CheckColor();
  } else if (command == "black") {
    selectedColor = "black";
    CheckColor();
  } else if (command == "joker") {
    Joker();
  } else if (command == "pik") {
    selectedSymbol = "Spade";
    CheckSymbol();
  } else if (command == "herc") {
    selectedSymbol = "Heart";
    CheckSymbol();
  } else if (command == "karon") {
    selectedSymbol = "Diamond";
    CheckSymbol();
  } else if (command == "tref") {
    selectedSymbol = "Club";
    CheckSymbol();
  }
}

void GameButton::OnMouseDown() {
  eng::Transform* parent = transform().parent();
  if (!parent) return;
  if (auto* game = parent->gameObject().GetComponent<CardGame>()) game->OnButton(Message);
}

}  // namespace slots
