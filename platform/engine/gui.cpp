/*
 * Each control call moves its rectangle into screen space through the open groups and the matrix,
 * tests it against the pointer, updates press or focus state and fills one draw command through
 * Record. Buttons and text fields are known only by call order: a counter restarted in BeginPass
 * numbers them from 1, and hotControl_ and focusControl_ carry that number into later passes. A
 * press or focus therefore stays with its control only while the same number of buttons and text
 * fields come before it. EndPass trims the draw list and lets go of a finished press.
 */
#include "platform/engine/gui.hpp"

#include <algorithm>
#include <cctype>

namespace eng {
namespace {

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so "é", stored as C3 A9,
// counts as 1.
size_t CodePoints(std::string_view s) {
  size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// Pops continuation bytes from the end until a byte that is not one has gone too. Empty text stays
// empty.
void PopCodePoint(std::string& s) {
  while (!s.empty()) {
    unsigned char c = static_cast<unsigned char>(s.back());
    s.pop_back();
    if ((c & 0xC0) != 0x80) break;  // removed the lead byte: one whole character gone
  }
}

// Splits typed UTF-8 text into characters, dropping control characters.
std::vector<std::string> Characters(std::string_view typed) {
  std::vector<std::string> out;
  for (size_t i = 0; i < typed.size();) {
    unsigned char c = static_cast<unsigned char>(typed[i]);
    // The lead byte's high bits give the length: C3 >> 5 is 6, so 2 bytes. A stray continuation
    // byte gets length 1 and is then dropped by the check for plain ASCII below.
    size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    // A sequence cut short by the end of the input is dropped rather than read past the end.
    if (i + len > typed.size()) break;
    bool ok = len == 1 ? (c >= 0x20 && c != 0x7f && c < 0x80) : true;
    for (size_t k = 1; k < len && ok; ++k) ok = (static_cast<unsigned char>(typed[i + k]) & 0xC0) == 0x80;
    if (ok) out.emplace_back(typed.substr(i, len));
    i += len;
  }
  return out;
}

// Halves only the alpha, so a control drawn while `enabled` is false keeps its hue.
Color Disabled(Color c, bool enabled) {
  if (!enabled) c.a *= 0.5f;
  return c;
}

}  // namespace

// --- skin ----------------------------------------------------------------

GuiStyle* GuiSkin::FindStyle(std::string_view n) {
  // Built-in names are tested first, so a custom style called "Button" can't be reached by name.
  // The pointer for a custom style points into customStyles and dies when that vector reallocates.
  if (EqualsNoCase(n, "box")) return &box;
  if (EqualsNoCase(n, "label")) return &label;
  if (EqualsNoCase(n, "button")) return &button;
  if (EqualsNoCase(n, "textfield")) return &textField;
  for (GuiStyle& s : customStyles)
    if (EqualsNoCase(s.name, n)) return &s;
  return nullptr;
}

// The cast is sound because the search itself modifies nothing.
const GuiStyle* GuiSkin::FindStyle(std::string_view n) const { return const_cast<GuiSkin*>(this)->FindStyle(n); }

GuiSkin GuiSkin::Default() {
  GuiSkin s;
  s.box.name = "box";
  s.box.alignment = TextAnchor::UpperCenter;
  s.box.normal = {"gui.box", Color::White()};
  s.box.padding = {4, 4, 4, 4};
  s.label.name = "label";
  s.label.wordWrap = true;
  s.label.padding = {2, 2, 3, 3};
  s.button.name = "button";
  s.button.alignment = TextAnchor::MiddleCenter;
  s.button.normal = {"gui.button", Color::White()};
  s.button.hover = {"gui.button.hover", Color::White()};
  s.button.active = {"gui.button.active", Color::White()};
  // Record falls back to the normal look for a missing background but not for a text colour, so
  // copying the whole state keeps both in step.
  s.button.focused = s.button.normal;
  s.button.padding = {6, 6, 3, 3};
  s.textField.name = "textfield";
  s.textField.alignment = TextAnchor::MiddleLeft;
  s.textField.normal = {"gui.textfield", Color::White()};
  s.textField.hover = s.textField.normal;
  s.textField.active = s.textField.normal;
  s.textField.focused = {"gui.textfield.focused", Color::White()};
  s.textField.padding = {3, 3, 3, 3};
  // Text the user types is flagged as plain; the other styles keep the default of true.
  s.textField.richText = false;
  return s;
}

// Undoes Apply in reverse order, translation first: with scale 2 and translation 10, screen 50
// becomes (50 - 10) / 2 = 20. The zero test avoids a division by zero.
Vec2 GuiMatrix::Inverse(Vec2 p) const {
  return {scale.x != 0 ? (p.x - translation.x) / scale.x : p.x, scale.y != 0 ? (p.y - translation.y) / scale.y : p.y};
}

// --- draw list ---------------------------------------------------------------

const GuiDrawCommand* GuiDrawList::FindText(std::string_view text) const {
  // The pointer refers into `commands`, so it holds only until the list is next changed.
  for (const auto& c : commands)
    if (c.text == text) return &c;
  return nullptr;
}

const GuiDrawCommand* GuiDrawList::FindTextContaining(std::string_view part) const {
  for (const auto& c : commands)
    if (c.text.find(part) != std::string::npos) return &c;
  return nullptr;
}

std::vector<const GuiDrawCommand*> GuiDrawList::All(GuiCommandKind kind) const {
  std::vector<const GuiDrawCommand*> out;
  for (const auto& c : commands)
    if (c.kind == kind) out.push_back(&c);
  return out;
}

std::vector<const GuiDrawCommand*> GuiDrawList::WithText(std::string_view text) const {
  std::vector<const GuiDrawCommand*> out;
  for (const auto& c : commands)
    if (c.text == text) out.push_back(&c);
  return out;
}

std::vector<size_t> GuiDrawList::PaintOrder() const {
  std::vector<size_t> order(commands.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  // The sort must be stable to keep call order within a depth: depths 0, 5, 0 give the order 1, 0,
  // 2.
  std::stable_sort(order.begin(), order.end(),
                   [this](size_t a, size_t b) { return commands[a].depth > commands[b].depth; });
  return order;
}

// --- pass ----------------------------------------------------------------

Gui::Gui() : defaultSkin_(GuiSkin::Default()), skin_(&defaultSkin_) {}

// Only points back at the default skin; edits made to its styles stay. Press and focus are not
// touched either.
void Gui::ResetState() {
  skin_ = &defaultSkin_;
  color = backgroundColor = contentColor = Color::White();
  enabled = true;
  depth = 0;
  matrix = {};
}

void Gui::BeginPass(const GuiInput& input) {
  // A pass still open is closed first, so its leftover groups and finished press are settled
  // before the new input replaces the old.
  if (inPass_) EndPass();
  input_ = input;
  used_ = 0;  // commands are overwritten in place; EndPass trims what is left over
  warnings_.clear();
  groups_.clear();
  nextControl_ = 0;
  pressTaken_ = false;
  ResetState();
  inPass_ = true;
}

void Gui::EndPass() {
  // Drops commands left from a longer earlier pass: 40 then, 30 now, and the last 10 go.
  drawList_.commands.resize(used_);
  if (!groups_.empty()) {
    warnings_.push_back("GUI group left open at the end of the pass: " + std::to_string(groups_.size()));
    groups_.clear();
  }
  // The press ends with the release, inside a control or not.
  if (input_.pointerUp || (!input_.pointerHeld && !input_.pointerDown)) hotControl_ = 0;
  inPass_ = false;
}

// The group offset is in unscaled units, so it is added before the matrix. With offset (15, 25)
// and scale 2, a control at (1, 1) lands at (32, 52).
Rect Gui::ToScreen(Rect r) const {
  Vec2 off = groups_.empty() ? Vec2{} : groups_.back().offset;
  return matrix.Apply(Rect{r.x + off.x, r.y + off.y, r.width, r.height});
}

// Clips are kept in screen space, so the matrix is not applied to them; with no group open the
// whole screen is the clip.
Rect Gui::currentClip() const {
  return groups_.empty() ? Rect{0, 0, input_.screenSize.x, input_.screenSize.y} : groups_.back().clip;
}

// The clip test keeps the part of a control that its group cuts off from reacting to the pointer.
bool Gui::Hit(Rect screen) const { return screen.Contains(input_.pointer) && currentClip().Contains(input_.pointer); }

// Reverses ToScreen, so the matrix is undone before the offset is subtracted: (32, 52) at scale 2
// gives (16, 26), then (1, 1) with offset (15, 25).
Vec2 Gui::pointerPosition() const {
  Vec2 p = matrix.Inverse(input_.pointer);
  if (!groups_.empty()) p -= groups_.back().offset;
  return p;
}

bool Gui::PointerInside(Rect r) const { return Hit(ToScreen(r)); }

GuiDrawCommand& Gui::Record(GuiCommandKind kind, Rect screen, const GuiStyle& style, GuiControlState state) {
  // Last pass's commands are reused in place: a command is large (and holds
  // strings), and a pass records dozens of them every frame.
  auto& commands = drawList_.commands;
  // Growing the vector can move every command, so the returned reference is good only until the
  // next Record call.
  if (used_ >= commands.size()) commands.emplace_back();
  GuiDrawCommand& c = commands[used_++];
  // These three are set only by some callers, so they are reset here; otherwise a reused slot
  // would show an older command's text or image. A new field needs a value here as well.
  c.text.clear();
  c.texture.clear();
  c.scaleMode = ScaleMode::StretchToFill;
  c.kind = kind;
  c.rect = screen;
  c.clip = currentClip();
  const GuiStyleState& st = state == GuiControlState::Active    ? style.active
                            : state == GuiControlState::Hover   ? style.hover
                            : state == GuiControlState::Focused ? style.focused
                                                                : style.normal;
  // A state without its own look falls back to the normal one.
  c.background = st.background.empty() ? style.normal.background : st.background;
  c.backgroundTint = Disabled(color * backgroundColor, enabled);
  c.textColor = Disabled(st.textColor * color * contentColor, enabled);
  c.tint = Disabled(color * contentColor, enabled);
  c.fontSize = style.fontSize > 0 ? style.fontSize : skin_->defaultFontSize;
  c.fontScale = matrix.scale.y;
  c.font = skin_->font;
  c.fontStyle = style.fontStyle;
  c.alignment = style.alignment;
  // The style's padding is in GUI units, so each side is scaled along its own axis to match the
  // screen rectangle.
  c.padding = {style.padding.left * matrix.scale.x, style.padding.right * matrix.scale.x,
               style.padding.top * matrix.scale.y, style.padding.bottom * matrix.scale.y};
  c.wordWrap = style.wordWrap;
  c.richText = style.richText;
  c.style = style.name;
  c.state = state;
  c.depth = depth;
  c.enabled = enabled;
  return c;
}

void Gui::Label(Rect r, std::string_view text, const GuiStyle* style) {
  Label(r, GuiContent::Text(std::string(text)), style);
}

void Gui::Label(Rect r, const GuiContent& content, const GuiStyle* style) {
  GuiDrawCommand& c = Record(GuiCommandKind::Label, ToScreen(r), Resolve(style, skin_->label), GuiControlState::Normal);
  c.text = content.text;
  c.texture = content.image;
}

void Gui::Box(Rect r, std::string_view text, const GuiStyle* style) {
  GuiDrawCommand& c = Record(GuiCommandKind::Box, ToScreen(r), Resolve(style, skin_->box), GuiControlState::Normal);
  c.text = std::string(text);
}

bool Gui::Button(Rect r, std::string_view text, const GuiStyle* style) {
  return ButtonControl(r, GuiContent::Text(std::string(text)), Resolve(style, skin_->button));
}

bool Gui::Button(Rect r, const GuiContent& content, const GuiStyle* style) {
  return ButtonControl(r, content, Resolve(style, skin_->button));
}

bool Gui::ButtonControl(Rect r, const GuiContent& content, const GuiStyle& style) {
  // The number is taken even when disabled, so switching `enabled` doesn't shift the numbers of
  // later controls.
  const int id = ++nextControl_;
  const Rect screen = ToScreen(r);
  const bool inside = Hit(screen);
  bool clicked = false;
  if (enabled) {
    // Where controls overlap, the one called first gets the press, whatever its depth.
    if (input_.pointerDown && inside && !pressTaken_) {
      hotControl_ = id;
      pressTaken_ = true;
    }
    // Runs after the press test, so a press and release within one frame still count as a click. A
    // release outside ends the press without one.
    if (input_.pointerUp && hotControl_ == id) {
      clicked = inside;
      hotControl_ = 0;
    }
  }
  // Worked out after the release, so the releasing pass no longer shows Active. While the pointer
  // is held, the button stays Active even when the pointer leaves it.
  GuiControlState state = !enabled              ? GuiControlState::Normal
                          : hotControl_ == id   ? GuiControlState::Active
                          : inside              ? GuiControlState::Hover
                                                : GuiControlState::Normal;
  GuiDrawCommand& c = Record(GuiCommandKind::Button, screen, style, state);
  c.text = content.text;
  c.texture = content.image;
  return clicked;
}

bool Gui::TextField(Rect r, std::string& text, int maxLength, const GuiStyle* style) {
  const int id = ++nextControl_;
  const Rect screen = ToScreen(r);
  const bool inside = Hit(screen);
  bool changed = false;
  if (enabled) {
    // Only the field that holds the focus may clear it. If another field earlier in the pass has
    // just taken the focus, the number no longer matches and the new focus survives.
    if (input_.pointerDown) {
      if (inside && !pressTaken_) {
        focusControl_ = id;
        pressTaken_ = true;
      } else if (focusControl_ == id) {
        focusControl_ = 0;
      }
    }
    if (focusControl_ == id) {
      const size_t limit = maxLength < 0 ? std::string::npos : static_cast<size_t>(maxLength);
      // Backspaces come before typed text: "abc" with one backspace and a typed "d" becomes "abd".
      // At a full limit this also makes room for the new character.
      for (int i = 0; i < input_.backspace && !text.empty(); ++i) {
        PopCodePoint(text);
        changed = true;
      }
      // The limit stops only appending; text that is already longer is not cut.
      size_t count = CodePoints(text);
      for (const std::string& ch : Characters(input_.typed)) {
        if (count >= limit) break;
        text += ch;
        ++count;
        changed = true;
      }
      // Enter is handled last, so characters typed in the same frame are still added.
      if (input_.enter) focusControl_ = 0;
    }
  } else if (focusControl_ == id) {
    // A field disabled while focused gives the focus up, so it doesn't resume typing when enabled
    // again.
    focusControl_ = 0;
  }
  const GuiControlState state = focusControl_ == id ? GuiControlState::Focused
                                : inside && enabled ? GuiControlState::Hover
                                                    : GuiControlState::Normal;
  GuiDrawCommand& c = Record(GuiCommandKind::TextField, screen, Resolve(style, skin_->textField), state);
  // Recorded after editing, so this pass already draws the new text.
  c.text = text;
  return changed;
}

void Gui::DrawTexture(Rect r, std::string_view texture, ScaleMode mode) {
  GuiStyle none;
  GuiDrawCommand& c = Record(GuiCommandKind::Texture, ToScreen(r), none, GuiControlState::Normal);
  c.texture = std::string(texture);
  c.scaleMode = mode;
  // Replaces the tint set by Record, leaving contentColor out.
  c.tint = Disabled(color, enabled);
}

void Gui::BeginGroup(Rect r, std::string_view text, const GuiStyle* style) {
  const Rect screen = ToScreen(r);
  if (style || !text.empty()) {
    // The box is recorded before the group is pushed, so it is placed and clipped by the parent.
    GuiDrawCommand& c = Record(GuiCommandKind::Group, screen, Resolve(style, skin_->box), GuiControlState::Normal);
    c.text = std::string(text);
  }
  Vec2 off = groups_.empty() ? Vec2{} : groups_.back().offset;
  // Offsets add up and clips only shrink: a group at (10, 20) inside an offset of (5, 5) gets (15,
  // 25), and its contents can't show outside any enclosing group.
  groups_.push_back({{off.x + r.x, off.y + r.y}, currentClip().Intersect(screen)});
}

void Gui::EndGroup() {
  if (groups_.empty()) {
    warnings_.push_back("GUI EndGroup without a BeginGroup");
    return;
  }
  // Popping brings back the parent's offset and clip, since each entry holds totals rather than
  // its own share.
  groups_.pop_back();
}

}  // namespace eng
