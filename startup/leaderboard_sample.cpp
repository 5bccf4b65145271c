/*
 * Runs the screen as a small state machine driven from the GUI pass. Start either submits at once
 * under a stored name or leaves gs at enterscore. There SaveScorePressed cleans the typed name and
 * asks the client about it, and OnGUI picks up the answer once it is loaded. A free name is
 * submitted, stored and moves gs to leaderboard. isButtonSave links the two methods: it marks a
 * lookup whose answer has not been handled yet.
 */
#include "startup/leaderboard_sample.hpp"

#include "platform/engine/engine.hpp"
#include "platform/engine/gui.hpp"
#include "platform/engine/settings.hpp"
#include "platform/leaderboard/player_name.hpp"

namespace slots {
namespace {

constexpr float kRow = 22;      // one line of the screen, in design units
constexpr float kTop = 38;      // below the "X" button
constexpr float kRankW = 40, kNameW = 190, kScoreW = 110;
// Centres the three columns in a width of 350: 350 - 40 - 190 - 110 leaves 10, so the table runs
// from x 5 to 345.
constexpr float kTableX = (350 - kRankW - kNameW - kScoreW) / 2;
constexpr float kCellPad = 4;  // text kept off the cell's left edge

}  // namespace

void LeaderBoardSample::Start() {
  // A client set by the scene data wins; the search runs only when that handle is empty.
  if (!dl) {
    if (auto* c = engine().FindObjectOfType<eng::LeaderboardClient>()) dl = eng::Ref<eng::LeaderboardClient>(c);
  }
  gs = gameState::enterscore;
  eng::LeaderboardClient* client = dl.get();
  if (!client) {
    log().Warning("LeaderBoardSample: no leaderboard client in the scene");
    return;
  }
  // A stored name that breaks the naming rule (edited by hand) counts as none.
  const std::string stored = settings().GetString(kPlayerNameKey);
  if (settings().HasKey(kPlayerNameKey) && eng::CleanPlayerName(stored)) {
    playerName = *eng::CleanPlayerName(stored);
    gs = gameState::leaderboard;
    totalScore = score.getCoins();
    client->AddScore(playerName, totalScore);
  } else {
    client->GetScores();
  }
}

void LeaderBoardSample::Update() {
  if (input().GetKeyDown(eng::Key::Escape)) engine().ExitScene(DefData::mainScene);
}

void LeaderBoardSample::SaveScorePressed() {
  eng::LeaderboardClient* client = dl.get();
  if (playerName.empty() || !client) return;
  const auto name = eng::CleanPlayerName(playerName);
  badName = !name;
  if (!name) return;  // told on screen; the service would refuse it anyway
  playerName = *name;
  // While one lookup is pending, another press starts no second one.
  if (!isButtonSave) client->GetSingleScore(playerName);
  isButtonSave = true;
  if (client->publicCode.empty()) log().Error("You forgot to set the publicCode variable");
  if (client->privateCode.empty()) log().Error("You forgot to set the privateCode variable");
  exist = false;
}

void LeaderBoardSample::OnGUI() {
  eng::Gui& g = engine().gui();
  const eng::Screen& scr = engine().screen();
  // Everything below is laid out in native_width by native_height units. At the default 350 x 584,
  // a 700 x 1168 screen gives a scale of 2 on both axes; other proportions stretch each axis
  // separately.
  g.SetScaleMatrix({static_cast<float>(scr.width) / native_width, static_cast<float>(scr.height) / native_height});

  eng::GuiStyle label = g.skin().label;
  label.fontSize = 13;
  label.alignment = eng::TextAnchor::MiddleCenter;
  label.richText = false;  // names come from other players: never markup
  label.clipping = true;
  eng::GuiStyle cell = label;
  cell.alignment = eng::TextAnchor::MiddleLeft;
  cell.padding = {kCellPad, 0, 0, 0};
  eng::GuiStyle button = g.skin().button;
  button.fontSize = 13;
  button.alignment = eng::TextAnchor::MiddleCenter;
  eng::GuiStyle field = g.skin().textField;
  field.fontSize = 13;
  field.alignment = eng::TextAnchor::MiddleLeft;
  field.richText = false;

  if (!backGroundImage.empty()) g.DrawTexture({0, 0, native_width, native_height}, backGroundImage);
  eng::LeaderboardClient* client = dl.get();
  totalScore = score.getCoins();
  if (client) scoreList = client->ToListHighToLow();
  // Taken before the name step, which may call the client again; the table at the bottom goes by
  // this value for the whole pass.
  const bool singleLoaded = client && client->singleScoreLoaded();

  float y = kTop;
  auto line = [&](const std::string& text) {
    g.Label({0, y, native_width, kRow}, text, &label);
    y += kRow;
  };
  auto row = [&](const std::string& rank, const std::string& name, const std::string& value) {
    g.Label({kTableX, y, kRankW, kRow}, rank, &cell);
    g.Label({kTableX + kRankW, y, kNameW, kRow}, name, &cell);
    g.Label({kTableX + kRankW + kNameW, y, kScoreW, kRow}, value, &cell);
    y += kRow;
  };

  if (gs == gameState::enterscore) {
    line("Total Score: " + std::to_string(totalScore));
    if (currentScore.error) {
      line("Please check internet connection");
    } else {
      // "Your Name: " | the name (100) | 40 | "Save Score" (80) | 30
      const float x = native_width - 100 - 40 - 80 - 30;
      // At the default width x is 100, so the caption takes 0 to 100, the field 100 to 200 and the
      // button 240 to 320.
      g.Label({0, y, x, kRow}, "Your Name: ", &label);
      g.TextField({x, y, 100, kRow}, playerName, static_cast<int>(eng::kPlayerNameMax), &field);
      if (g.Button({x + 140, y, 80, kRow}, "Save Score", &button)) SaveScorePressed();
      y += kRow;
    }
    // Handles a lookup's answer once: the flag is cleared below whether the name was free, taken
    // or the lookup failed.
    if (isButtonSave && client && client->singleScoreLoaded()) {
      currentScore = client->singleScore();
      if (!currentScore.error) {
        // An entry that comes back with a name means the name is taken; an empty one means it is
        // free.
        if (!currentScore.playerName.empty()) {
          exist = true;
        } else {
          client->AddScore(playerName, totalScore);
          settings().SetString(kPlayerNameKey, playerName);
          settings().Save();
          gs = gameState::leaderboard;
        }
      }
      isButtonSave = false;
    }
    if (exist) line("Player name alredy exist");
    if (badName) line("A name is 3 to 16 letters, digits, spaces, _ or -");
  }

  if (gs == gameState::leaderboard && client && client->singleScoreLoaded()) {
    currentScore = client->singleScore();
    if (!currentScore.error && !playerName.empty()) {
      line("Your position");
      // contentColor is state of the shared Gui and would tint whatever is drawn after this row,
      // hence the return to white.
      g.contentColor = eng::Color::Yellow();
      row(std::to_string(currentScore.position), currentScore.playerName, std::to_string(currentScore.score));
      g.contentColor = eng::Color::White();
    }
    if (currentScore.error) {
      line("");
      line("Please check internet connection");
    }
  }

  if (client && client->scoresLoaded() && singleLoaded) {
    // The header is black text: a light band keeps it readable on the dark background.
    g.DrawTexture({kTableX, y, kRankW + kNameW + kScoreW, kRow}, "leaderboard_header");
    g.contentColor = eng::Color::Black();
    row("RANK", "NAME", "SCORE");
    g.contentColor = eng::Color::White();
    // Caps the table at 18 rows and copes with a shorter list. Below a position row the header
    // sits at y 82 and the entries run from 104 to at most 500, inside the default height of 584.
    const size_t shown = std::min(scoreList.size(), static_cast<size_t>(kLeaderBoardRows));
    for (size_t i = 0; i < shown; ++i)
      row(std::to_string(i + 1), scoreList[i].playerName, std::to_string(scoreList[i].score));
  } else {
    line("(loading...)");
  }

  if (g.Button({318, 2, 30, 30}, "X", &button)) engine().ExitScene(DefData::mainScene);
}

}  // namespace slots
