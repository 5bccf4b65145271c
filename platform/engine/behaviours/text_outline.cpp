#include "platform/engine/behaviours/text_outline.hpp"

#include <charconv>
#include <cmath>

#include "platform/engine/engine.hpp"
#include "platform/engine/rich_text.hpp"

namespace eng {
namespace {

constexpr Vec2 kDirections[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, 1}, {1, -1}, {-1, -1}};

std::string SizeText(float size) {
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, size);
  return ec == std::errc{} ? std::string(buf, end) : std::string("1");
}

}  // namespace

std::string TextOutline::OutlineText(const TextLabel& label) {
  if (!label.richText) return label.text;
  // Written back run by run with only the markup that changes the shape of
  // the letters, so the copies line up with the label whatever its colours.
  std::string out;
  for (const TextRun& r : ParseRichText(label.text, Color::White(), 0)) {
    std::string open, close;
    if (r.size != 0) {
      open += "<size=" + SizeText(r.size) + ">";
      close = "</size>" + close;
    }
    if (r.bold) {
      open += "<b>";
      close = "</b>" + close;
    }
    if (r.italic) {
      open += "<i>";
      close = "</i>" + close;
    }
    out += open + r.text + close;
  }
  return out;
}

std::vector<TextLabel*> TextOutline::copies() const {
  std::vector<TextLabel*> out;
  for (const auto& c : copies_)
    if (GameObject* go = c.get())
      if (auto* l = go->GetComponent<TextLabel>()) out.push_back(l);
  return out;
}

void TextOutline::Tick(float) {
  if (isActiveAndEnabled()) Refresh();
}

void TextOutline::Refresh() {
  if (!isActiveAndEnabled()) return;
  GameObject& go = gameObject();
  const TextLabel* label = go.GetComponent<TextLabel>();
  if (!label) {
    if (!warned_) log().Warning("TextOutline on '" + go.name + "' has no label to outline");
    warned_ = true;
    return;
  }
  const size_t want = diagonals ? 8 : 4;
  // Copies the game destroyed, or the four a switch to corners no longer needs, go.
  for (size_t i = 0; i < copies_.size(); ++i)
    if (i >= want && copies_[i]) engine().Destroy(copies_[i].get());
  copies_.resize(want);
  const std::string text = OutlineText(*label);
  Color tint = color;
  tint.a = color.a * label->color.a;
  const float w = std::isfinite(width) ? width : 0.0f;
  const float z = std::isfinite(depth) ? depth : 0.0f;
  for (size_t i = 0; i < want; ++i) {
    GameObject* copy = copies_[i].get();
    if (!copy) {
      copy = &engine().CreateGameObject("Outline", &go.transform());
      copy->layer = go.layer;
      copy->AddComponent<TextLabel>();
      copies_[i] = copy;
    }
    copy->SetActive(true);
    Vec2 d = kDirections[i];
    if (i >= 4) d = d * 0.70710678f;  // corners at the same distance as the sides
    copy->transform().SetLocalPosition({d.x * w, d.y * w, z});
    copy->transform().SetLocalRotation({});
    copy->transform().SetLocalScale({1, 1, 1});
    TextLabel* l = copy->GetComponent<TextLabel>();
    if (!l) l = &copy->AddComponent<TextLabel>();
    l->text = text;
    l->font = label->font;
    l->fontSize = label->fontSize;
    l->characterSize = label->characterSize;
    l->color = tint;
    l->anchor = label->anchor;
    l->alignment = label->alignment;
    l->fontStyle = label->fontStyle;
    l->lineSpacing = label->lineSpacing;
    l->richText = label->richText;
    l->sortingLayer = label->sortingLayer;
    l->sortingOrder = label->sortingOrder - 1;
    l->enabled = label->enabled;
  }
}

// Shown again at once; new copies wait for the frame's refresh (the label
// may not be on the object yet when this wakes).
void TextOutline::OnEnable() {
  for (auto& c : copies_)
    if (GameObject* go = c.get()) go->SetActive(true);
}

void TextOutline::OnDisable() {
  for (auto& c : copies_)
    if (GameObject* go = c.get()) go->SetActive(false);
}

void TextOutline::OnDestroy() {
  for (auto& c : copies_)
    if (GameObject* go = c.get()) engine().DestroyImmediate(go);
  copies_.clear();
}

}  // namespace eng
