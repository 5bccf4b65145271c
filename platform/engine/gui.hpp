#pragma once
// The immediate-mode GUI pass. Behaviours call these controls from OnGUI;
// each call both reacts to this pass's input and records what to draw. The
// engine runs one pass per frame: BeginPass(input), every OnGUI, EndPass().
// The draw list of the pass is what tests assert on and the backend renders.
//
// Coordinates: GUI space has its origin at the top-left, y down, in pixels
// of the screen once the matrix is applied. A control's rectangle is first
// moved by the open groups, then carried through `matrix` (scale, then
// translate). Recorded rectangles are final screen rectangles.
//
// Button semantics (the usual ones): true on the pass in which the pointer is
// released inside the button after having been pressed inside it. A press
// belongs to the first control that takes it.
//
// Text field: a press inside focuses it, a press elsewhere unfocuses it;
// while focused it appends typed characters (control characters dropped, at
// most maxLength characters, counted as UTF-8 code points), removes the last
// character per backspace, and Enter ends the focus.
//
// State that persists across passes: the default skin's styles (a change to
// a style lasts, as game code expects), the pressed control and the focused
// field. Reset at every BeginPass: skin (to the default), colours (white),
// enabled, depth, matrix, groups.
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/math.hpp"
#include "platform/engine/text_anchor.hpp"

namespace eng {

struct RectOffset {
  float left = 0, right = 0, top = 0, bottom = 0;
  Rect Remove(Rect r) const { return {r.x + left, r.y + top, r.width - left - right, r.height - top - bottom}; }
  bool operator==(const RectOffset&) const = default;
};

struct GuiStyleState {
  std::string background;  // texture asset; names starting "gui." are the backend's built-in looks
  Color textColor = Color::White();
};

struct GuiStyle {
  std::string name;
  int fontSize = 0;  // 0 = the skin's default size
  FontStyle fontStyle = FontStyle::Normal;
  TextAnchor alignment = TextAnchor::UpperLeft;
  GuiStyleState normal, hover, active, focused;
  RectOffset padding, border, margin;
  float fixedWidth = 0, fixedHeight = 0;  // 0 = not fixed; read by layout code
  bool wordWrap = false;
  bool richText = true;
  bool clipping = true;  // text cut at the rectangle
};

struct GuiSkin {
  std::string name = "Default";
  std::string font = "DejaVuSans";
  int defaultFontSize = 13;
  GuiStyle box, label, button, textField;
  std::vector<GuiStyle> customStyles;

  // "box", "label", "button", "textfield" name the built-in styles; custom
  // styles go by their own names. Case-insensitive. Null when absent.
  GuiStyle* FindStyle(std::string_view name);
  const GuiStyle* FindStyle(std::string_view name) const;
  static GuiSkin Default();
};

struct GuiMatrix {
  Vec2 scale{1, 1};
  Vec2 translation{};
  Vec2 Apply(Vec2 p) const { return {p.x * scale.x + translation.x, p.y * scale.y + translation.y}; }
  Rect Apply(Rect r) const { return {r.x * scale.x + translation.x, r.y * scale.y + translation.y, r.width * scale.x, r.height * scale.y}; }
  // Screen point back to GUI space (a zero scale leaves that axis as is).
  Vec2 Inverse(Vec2 p) const;
  bool operator==(const GuiMatrix&) const = default;
};

// This pass's input, filled by the engine. Pointer in GUI coordinates.
struct GuiInput {
  Vec2 pointer;
  bool pointerDown = false;  // pressed during this frame
  bool pointerHeld = false;
  bool pointerUp = false;    // released during this frame
  std::string typed;         // text typed this frame (UTF-8)
  int backspace = 0;       // backspace presses this frame
  bool enter = false;
  Vec2 screenSize{600, 1024};
  // A screen point (origin bottom-left, y up) in GUI coordinates.
  static Vec2 FromScreen(Vec2 screenPoint, float screenHeight) { return {screenPoint.x, screenHeight - screenPoint.y}; }
};

enum class ScaleMode { StretchToFill, ScaleAndCrop, ScaleToFit };

// What a control shows: text, a texture, or both.
struct GuiContent {
  std::string text;
  std::string image;
  static GuiContent Text(std::string t) { return {std::move(t), {}}; }
  static GuiContent Image(std::string texture) { return {{}, std::move(texture)}; }
};

enum class GuiCommandKind { Box, Label, Button, TextField, Texture, Group };
enum class GuiControlState { Normal, Hover, Active, Focused };

struct GuiDrawCommand {
  GuiCommandKind kind = GuiCommandKind::Label;
  Rect rect;  // final screen rectangle (top-left origin)
  Rect clip;  // only rect ∩ clip is visible
  std::string text;
  std::string texture;     // content image, or the texture of DrawTexture
  std::string background;  // the style's background for the control's state
  ScaleMode scaleMode = ScaleMode::StretchToFill;
  Color tint = Color::White();             // for `texture`: color (× contentColor for content images)
  Color backgroundTint = Color::White();   // color × backgroundColor
  Color textColor = Color::White();        // style text colour × color × contentColor
  int fontSize = 13;                       // resolved, in GUI units
  float fontScale = 1;                     // the matrix's vertical scale: pixels = fontSize × fontScale
  std::string font;
  FontStyle fontStyle = FontStyle::Normal;
  TextAnchor alignment = TextAnchor::UpperLeft;
  RectOffset padding;                      // in screen pixels
  bool wordWrap = false;
  bool richText = true;
  std::string style;                       // the style's name
  GuiControlState state = GuiControlState::Normal;
  int depth = 0;                           // lower depth draws on top
  bool enabled = true;
  bool visible() const { return rect.Intersect(clip).width > 0 && rect.Intersect(clip).height > 0; }
};

class GuiDrawList {
 public:
  std::vector<GuiDrawCommand> commands;

  const GuiDrawCommand* FindText(std::string_view text) const;
  const GuiDrawCommand* FindTextContaining(std::string_view part) const;
  std::vector<const GuiDrawCommand*> All(GuiCommandKind kind) const;
  std::vector<const GuiDrawCommand*> WithText(std::string_view text) const;
  // Indices in paint order: higher depth first, call order within a depth.
  std::vector<size_t> PaintOrder() const;
  size_t size() const { return commands.size(); }
  bool empty() const { return commands.empty(); }
};

class Gui {
 public:
  Gui();
  Gui(const Gui&) = delete;
  Gui& operator=(const Gui&) = delete;

  void BeginPass(const GuiInput& input);
  // Closes groups left open; the pointer's press ends with its release.
  void EndPass();
  bool inPass() const { return inPass_; }
  // Back to the per-pass defaults (skin, colours, enabled, depth, matrix).
  void ResetState();

  // --- state for the controls that follow ------------------------------------
  Color color = Color::White();
  Color backgroundColor = Color::White();
  Color contentColor = Color::White();
  bool enabled = true;
  int depth = 0;
  GuiMatrix matrix;
  void SetScaleMatrix(Vec2 scale) { matrix = {scale, {}}; }

  GuiSkin& skin() { return *skin_; }
  // Null returns to the default skin. The skin must outlive its use in the pass.
  void SetSkin(GuiSkin* s) { skin_ = s ? s : &defaultSkin_; }
  GuiSkin& defaultSkin() { return defaultSkin_; }

  // --- controls (style null = the skin's style for the control) -------------
  void Label(Rect r, std::string_view text, const GuiStyle* style = nullptr);
  void Label(Rect r, const GuiContent& content, const GuiStyle* style = nullptr);
  void Box(Rect r, std::string_view text = {}, const GuiStyle* style = nullptr);
  bool Button(Rect r, std::string_view text, const GuiStyle* style = nullptr);
  bool Button(Rect r, const GuiContent& content, const GuiStyle* style = nullptr);
  // Returns whether the text changed this pass. maxLength < 0: no limit.
  bool TextField(Rect r, std::string& text, int maxLength = -1, const GuiStyle* style = nullptr);
  void DrawTexture(Rect r, std::string_view texture, ScaleMode mode = ScaleMode::StretchToFill);
  // A group moves and clips what is drawn until its EndGroup. With a style
  // (or a caption) it draws a box behind its contents.
  void BeginGroup(Rect r, std::string_view text = {}, const GuiStyle* style = nullptr);
  void EndGroup();
  int groupDepth() const { return static_cast<int>(groups_.size()); }

  // --- queries ---------------------------------------------------------------
  const GuiInput& input() const { return input_; }
  // The pointer in the coordinates controls are placed in right now
  // (inverse matrix, minus the open groups' offsets).
  Vec2 pointerPosition() const;
  // Is the pointer over a rectangle given in current control coordinates?
  bool PointerInside(Rect r) const;
  bool hasFocus() const { return focusControl_ != 0; }
  // The last completed pass's draw list while no pass runs; the current one during a pass.
  const GuiDrawList& drawList() const { return drawList_; }
  // Lines about misuse in the last pass (an EndGroup with no group, groups left open).
  const std::vector<std::string>& warnings() const { return warnings_; }

 private:
  struct Group {
    Vec2 offset;  // GUI-space offset of the group's contents
    Rect clip;    // screen clip
  };
  Rect ToScreen(Rect r) const;
  Rect currentClip() const;
  bool Hit(Rect screen) const;
  GuiDrawCommand& Record(GuiCommandKind kind, Rect screen, const GuiStyle& style, GuiControlState state);
  const GuiStyle& Resolve(const GuiStyle* s, const GuiStyle& fallback) const { return s ? *s : fallback; }
  bool ButtonControl(Rect r, const GuiContent& content, const GuiStyle& style);

  GuiSkin defaultSkin_;
  GuiSkin* skin_;
  GuiInput input_;
  GuiDrawList drawList_;
  size_t used_ = 0;  // commands recorded in this pass
  std::vector<Group> groups_;
  std::vector<std::string> warnings_;
  int nextControl_ = 0;
  int hotControl_ = 0;    // pressed control, until the pointer is released
  int focusControl_ = 0;  // focused text field
  bool pressTaken_ = false;
  bool inPass_ = false;
};

}  // namespace eng
