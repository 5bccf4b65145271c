// Winning-symbol frames: four sides drawn as thin lines in the frame's own
// space, with the frame picture over them, moved to a cell and tinted.
#include "slot_features/square.hpp"

namespace slots {

Line::Line(eng::Engine& engine) {
  eng::GameObject& go = engine.CreateGameObject("Line");
  auto& lr = go.AddComponent<eng::LineRenderer>();
  lr.useWorldSpace = false;
  lr.SetPositionCount(2);
  lr.SetWidth(0.04f, 0.04f);
  object = go;
}

Square::Square(eng::Engine& engine) {
  eng::GameObject& go = engine.CreateGameObject("Square");
  auto& picture = go.AddComponent<eng::SpriteRenderer>();
  picture.sprite = eng::Sprite(kWinFrameArt, {0, 0});
  picture.sortingOrder = 1;  // over the symbol and the payline
  go.SetActive(false);
  object = go;
}

void Square::setActive(bool b) {
  if (eng::GameObject* go = object.get()) go->SetActive(b);
}

void Square::setSize(float s) { setSize(s, s); }

void Square::setSize(float s, float sizeY) {
  size = s;
  eng::GameObject* go = object.get();
  if (!go) return;
  go->transform().SetPosition({0, 0, z});
  if (auto* picture = go->GetComponent<eng::SpriteRenderer>()) picture->sprite.size = {s, sizeY};

  const float w = lineObject.empty() ? 0.04f : lineObject.front().width;
  const float d = s / 2, h = sizeY / 2, e = w / 2;
  // Each side overhangs by half a width so the corners close.
  const std::array<std::array<eng::Vec3, 2>, 4> sides{{
      {{{d + e, h, 0}, {-d - e, h, 0}}},    // top
      {{{-d, h + e, 0}, {-d, -h - e, 0}}},  // left
      {{{-d - e, -h, 0}, {d + e, -h, 0}}},  // bottom
      {{{d, -h - e, 0}, {d, h + e, 0}}},    // right
  }};
  for (size_t i = 0; i < line.size(); ++i)
    if (eng::LineRenderer* lr = line[i].get()) {
      lr->SetPositionCount(2);
      lr->SetPosition(0, sides[i][0]);
      lr->SetPosition(1, sides[i][1]);
    }
}

void Square::setWiner(bool b) {
  winner = b;
  setActive(b);
}

void Square::setZ(float depth) {
  z = depth;
  if (eng::GameObject* go = object.get()) go->transform().SetPosition({0, 0, z});
}

void Square::position(eng::Vec2 c) {
  center = c;
  if (eng::GameObject* go = object.get()) go->transform().SetPosition({c.x, c.y, z});
}

void Square::setColor(eng::Color color) {
  for (const auto& side : line)
    if (eng::LineRenderer* lr = side.get()) lr->material.color = color;
  if (eng::GameObject* go = object.get())
    if (auto* picture = go->GetComponent<eng::SpriteRenderer>()) picture->color = color;
}

}  // namespace slots
