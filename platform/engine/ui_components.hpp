#pragma once
// Screen-space UI as data: images, texts, buttons and drop-downs placed by an
// anchored rectangle. The window backend draws them in hierarchy order; the
// engine's input hit-tests them with Contains.
//
// Screen rectangles are in pixels with the origin at the bottom-left, y up
// (the input's convention). A UI object's rectangle comes from its
// RectTransformData; parents are not consulted. The object's transform
// still counts so animations show: its local position is added as a pixel
// offset and its local scale scales the rectangle about the pivot.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/object.hpp"
#include "platform/engine/sprite.hpp"
#include "platform/engine/text_anchor.hpp"

namespace eng {

// Listeners of a UI event, called in the order they were added. A listener
// may add or remove listeners, or destroy the control, while it runs.
template <typename... Args>
class UiEvent {
 public:
  using Listener = std::function<void(Args...)>;
  int AddListener(Listener l) {
    listeners_.emplace_back(nextId_, std::move(l));
    return nextId_++;
  }
  void RemoveListener(int id) {
    std::erase_if(listeners_, [id](const auto& e) { return e.first == id; });
  }
  void RemoveAllListeners() { listeners_.clear(); }
  int listenerCount() const { return static_cast<int>(listeners_.size()); }
  void Invoke(Args... args) const {
    auto copy = listeners_;
    for (auto& [id, l] : copy)
      if (l) l(args...);
  }

 private:
  std::vector<std::pair<int, Listener>> listeners_;
  int nextId_ = 1;
};

// The light rectangle of a UI object: anchors are fractions of the screen,
// `anchoredPosition` moves the pivot from the anchors' reference point and
// `sizeDelta` is the size beyond the anchors' span (the whole size when the
// anchors meet).
class RectTransformData : public Component {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 anchoredPosition{};
  Vec2 sizeDelta{100, 100};
  Vec2 pivot{0.5f, 0.5f};

  Rect ScreenRect(Vec2 screenSize) const;
};

class UiElement : public Component {
 public:
  bool enabled = true;
  bool raycastTarget = true;  // takes part in hit tests

  // Empty (zero size at the origin) without a RectTransformData on the object.
  Rect ScreenRect(Vec2 screenSize) const;
  bool Contains(Vec2 screenPoint, Vec2 screenSize) const { return ScreenRect(screenSize).Contains(screenPoint); }
};

class Image : public UiElement {
 public:
  enum class Type { Simple, Filled };
  enum class FillMethod { Horizontal, Vertical, Radial360 };

  Sprite sprite;
  Color color = Color::White();
  Type type = Type::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  int fillOrigin = 0;     // Horizontal: 0 left, 1 right; Vertical: 0 bottom, 1 top; Radial: start at 0 top, clockwise
  float fillAmount = 1;   // 0..1; read clamped
  bool preserveAspect = false;

  float clampedFill() const;
  // The part shown: for a Filled image with a horizontal or vertical fill,
  // the filled fraction of the rectangle; otherwise the whole rectangle.
  Rect FilledScreenRect(Vec2 screenSize) const;
};

class UiText : public UiElement {
 public:
  std::string text;
  std::string font = "DejaVuSans";
  int fontSize = 14;
  Color color = Color::Black();
  TextAnchor alignment = TextAnchor::UpperLeft;
  FontStyle fontStyle = FontStyle::Normal;
  float lineSpacing = 1;
  bool richText = true;
  bool wordWrap = true;

  std::string displayText() const;
};

class Behaviour;

// A named operation a press runs on a behaviour: the scene file's
// {"target": "SlotCamera:OrventSlots", "operation": "MenuOn"}.
struct OperationCall {
  Ref<Behaviour> target;
  std::string operation;
};

// A push button. It draws through the Image on its object; its state picks
// the sprite or tint the backend should use for that image.
class Button : public UiElement {
 public:
  enum class Transition { None, ColorTint, SpriteSwap };
  enum class State { Normal, Highlighted, Pressed, Disabled };

  bool interactable = true;
  UiEvent<> onClick;
  // Run after the listeners, in order; a call whose target is gone is skipped.
  std::vector<OperationCall> onClickOperations;
  Transition transition = Transition::ColorTint;
  Color normalColor = Color::White();
  Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  Sprite highlightedSprite;  // SpriteSwap: empty = keep the image's sprite
  Sprite pressedSprite;
  Sprite disabledSprite;

  // A press (from the input or a test): runs the listeners when the button
  // is enabled and interactable. Returns whether it ran them.
  bool Click();
  bool IsInteractable() const { return interactable && enabled; }

  // Pointer state, set by the input while the pointer holds / hovers it.
  void SetPressed(bool on) { pressed_ = on; }
  void SetHighlighted(bool on) { highlighted_ = on; }
  State state() const;
  // The image the button draws with (the Image on its object, if any).
  Image* targetGraphic() const;
  // What the backend draws for the current state.
  Sprite StateSprite() const;
  Color StateColor() const;

 private:
  bool pressed_ = false;
  bool highlighted_ = false;
};

// A drop-down list. Closed, it shows the chosen option in its rectangle;
// open, the options are listed below it, one rectangle-height each.
class Dropdown : public UiElement {
 public:
  struct OptionData {
    std::string text;
    Sprite image;
  };

  std::vector<OptionData> options;
  bool interactable = true;
  UiEvent<int> onValueChanged;

  int value() const { return value_; }
  // Clamps to the options and notifies listeners when it changes.
  void SetValue(int v);
  void SetValueWithoutNotify(int v);
  void AddOptions(const std::vector<std::string>& texts);
  void ClearOptions();
  // The text shown on the closed list ("" without options).
  std::string captionText() const;

  void Show() { expanded_ = interactable && enabled && !options.empty(); }
  void Hide() { expanded_ = false; }
  bool isExpanded() const { return expanded_; }
  Rect ItemScreenRect(int index, Vec2 screenSize) const;
  // A press at a screen point: opens the closed list when it hits it; on the
  // open list, picks the option hit (then closes) or just closes. Returns
  // whether the press was taken by the list.
  bool PressAt(Vec2 screenPoint, Vec2 screenSize);

 private:
  int Clamp(int v) const;
  int value_ = 0;
  bool expanded_ = false;
};

class Engine;

// Whether a shown UI picture (a panel, its buttons, anything of the
// screen-space UI) overlaps `screenRect` (screen points, origin bottom-left).
// The UI is drawn over the world, so whatever of the world lies there is
// covered, whichever panel it is.
bool UiImageOverlaps(const Engine& engine, Rect screenRect);

}  // namespace eng
