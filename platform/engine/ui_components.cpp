/*
 * Turns anchored rectangles into pixel rectangles and derives from them what the controls show and
 * which presses they take. A control asks the RectTransformData on its own object for its
 * rectangle on each call, so no layout is cached here. A button reduces its flags to one state,
 * which picks sprite and tint; the drop-down keeps a chosen index and an open flag that presses
 * change through PressAt.
 */
#include "platform/engine/ui_components.hpp"

#include "platform/engine/behaviour.hpp"

#include <algorithm>

#include "platform/engine/engine.hpp"
#include "platform/engine/rich_text.hpp"

namespace eng {

// On a 1920x1080 screen, the default centred anchors and a 100x100 sizeDelta put the pivot on
// (960, 540) and give the rectangle (910, 490, 100, 100). Anchors from 0 to 1 with a sizeDelta of
// -20 both ways give a size of 1900x1060 instead.
Rect RectTransformData::ScreenRect(Vec2 screen) const {
  Vec2 aMin{anchorMin.x * screen.x, anchorMin.y * screen.y};
  Vec2 aMax{anchorMax.x * screen.x, anchorMax.y * screen.y};
  Vec2 size = aMax - aMin + sizeDelta;
  Vec2 pivotPoint{aMin.x + (aMax.x - aMin.x) * pivot.x + anchoredPosition.x,
                  aMin.y + (aMax.y - aMin.y) * pivot.y + anchoredPosition.y};
  // The transform's animation channels: offset in pixels, scale about the pivot.
  const Transform& t = transform();
  pivotPoint += t.localPosition().xy();
  // Scaling the size before the pivot's share is subtracted keeps the pivot point in place: a
  // scale of 2 turns that centred rectangle into (860, 440, 200, 200).
  size = {size.x * t.localScale().x, size.y * t.localScale().y};
  return {pivotPoint.x - size.x * pivot.x, pivotPoint.y - size.y * pivot.y, size.x, size.y};
}

Rect UiElement::ScreenRect(Vec2 screenSize) const {
  const auto* r = gameObject().GetComponent<RectTransformData>();
  return r ? r->ScreenRect(screenSize) : Rect{};
}

// --- Image -------------------------------------------------------------------

float Image::clampedFill() const { return fillAmount == fillAmount ? Clamp01(fillAmount) : 0.0f; }

Rect Image::FilledScreenRect(Vec2 screenSize) const {
  Rect r = ScreenRect(screenSize);
  if (type != Type::Filled) return r;
  // A NaN fillAmount reads as 0, so nothing is shown. With origin 1 the far edge stays put: x 100,
  // width 200 and fill 0.25 give x 250, width 50.
  const float f = clampedFill();
  if (fillMethod == FillMethod::Horizontal) {
    float w = r.width * f;
    return {fillOrigin == 1 ? r.xMax() - w : r.x, r.y, w, r.height};
  }
  if (fillMethod == FillMethod::Vertical) {
    float h = r.height * f;
    return {r.x, fillOrigin == 1 ? r.yMax() - h : r.y, r.width, h};
  }
  return r;  // radial: the backend cuts the sector from clampedFill()
}

// --- UiText ------------------------------------------------------------------

std::string UiText::displayText() const { return richText ? StripTags(text) : text; }

// --- Button ------------------------------------------------------------------

bool Button::Click() {
  if (!IsInteractable()) return false;
  onClick.Invoke();
  const std::vector<OperationCall> calls = onClickOperations;  // a call may destroy the button
  for (const OperationCall& call : calls)
    if (Behaviour* b = call.target.get()) b->Invoke(call.operation);
  return true;
}

// The order sets the priority: disabled wins over a press, and a press over hovering when both
// flags are set.
Button::State Button::state() const {
  if (!IsInteractable()) return State::Disabled;
  if (pressed_) return State::Pressed;
  if (highlighted_) return State::Highlighted;
  return State::Normal;
}

Image* Button::targetGraphic() const { return gameObject().GetComponent<Image>(); }

Sprite Button::StateSprite() const {
  const Image* img = targetGraphic();
  Sprite base = img ? img->sprite : Sprite{};
  if (transition != Transition::SpriteSwap) return base;
  const Sprite* swap = nullptr;
  switch (state()) {
    case State::Highlighted: swap = &highlightedSprite; break;
    case State::Pressed: swap = &pressedSprite; break;
    case State::Disabled: swap = &disabledSprite; break;
    case State::Normal: break;
  }
  return swap && swap->valid() ? *swap : base;
}

Color Button::StateColor() const {
  if (transition != Transition::ColorTint) return Color::White();
  switch (state()) {
    case State::Highlighted: return highlightedColor;
    case State::Pressed: return pressedColor;
    case State::Disabled: return disabledColor;
    case State::Normal: break;
  }
  return normalColor;
}

// --- Dropdown ----------------------------------------------------------------

int Dropdown::Clamp(int v) const {
  if (options.empty()) return 0;
  return std::clamp(v, 0, static_cast<int>(options.size()) - 1);
}

// The comparison uses the clamped value, so with three options SetValue(7) on a value of 2
// notifies nobody. value_ is stored first so that a listener reading value() sees the new choice.
void Dropdown::SetValue(int v) {
  v = Clamp(v);
  if (v == value_) return;
  value_ = v;
  onValueChanged.Invoke(v);
}

void Dropdown::SetValueWithoutNotify(int v) { value_ = Clamp(v); }

void Dropdown::AddOptions(const std::vector<std::string>& texts) {
  for (const auto& t : texts) options.push_back({t, {}});
}

void Dropdown::ClearOptions() {
  options.clear();
  value_ = 0;
  expanded_ = false;
}

std::string Dropdown::captionText() const {
  if (options.empty()) return {};
  // options is public and can shrink without value_ following, so the index is clamped again
  // before use.
  return options[static_cast<size_t>(Clamp(value_))].text;
}

Rect Dropdown::ItemScreenRect(int index, Vec2 screenSize) const {
  Rect r = ScreenRect(screenSize);
  // y runs up, so each row lies one height further down: a list at y 500 with height 30 puts item
  // 0 at 470 and item 1 at 440.
  return {r.x, r.y - r.height * static_cast<float>(index + 1), r.width, r.height};
}

bool Dropdown::PressAt(Vec2 p, Vec2 screen) {
  if (!expanded_) {
    if (!Contains(p, screen)) return false;
    Show();
    return expanded_;
  }
  for (int i = 0; i < static_cast<int>(options.size()); ++i) {
    if (ItemScreenRect(i, screen).Contains(p)) {
      // Closing first lets the listeners called by SetValue find the list closed, and leaves no
      // member to touch afterwards in case one of them destroys the control.
      Hide();
      SetValue(i);
      return true;
    }
  }
  Hide();
  return true;
}

// --- cover test -------------------------------------------------------------------

bool UiImageOverlaps(const Engine& engine, Rect screenRect) {
  const Vec2 screen{static_cast<float>(engine.screen().width), static_cast<float>(engine.screen().height)};
  for (const GameObject* go : engine.AllObjects()) {
    if (!go->activeInHierarchy()) continue;
    const auto* img = go->GetComponent<Image>();
    if (!img || !img->enabled || img->color.a <= 0) continue;
    const Rect r = img->ScreenRect(screen).Intersect(screenRect);
    // Rectangles that merely share an edge have no area in common and do not count.
    if (r.width > 0 && r.height > 0) return true;
  }
  return false;
}

}  // namespace eng
