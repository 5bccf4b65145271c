// The GUI pass's draw list: boxes, buttons, fields, labels and textures,
// each clipped to its group.
#include <algorithm>

#include "platform/backend/sdl/painter.hpp"
#include "platform/engine/gui.hpp"

namespace eng::sdl {
namespace {

// A pair of colours before the command's tint and fade are applied: the edge covers the whole
// rectangle and the fill goes over it, inset.
struct Look {
  Color fill;
  Color edge;
};

// The backend's own looks for the default skin ("gui.box", "gui.button.hover", ...) and
// "gui.solid", an opaque fill in the style's tint.
bool BuiltInLook(const std::string& name, Look& out) {
  // A name without the prefix leaves `out` untouched and returns false, which makes DrawGui treat
  // it as a texture name.
  if (name.rfind("gui.", 0) != 0) return false;
  if (name == "gui.button") out = {{0.32f, 0.32f, 0.36f, 0.95f}, {0.6f, 0.6f, 0.66f, 1}};
  else if (name == "gui.button.hover") out = {{0.4f, 0.4f, 0.45f, 0.95f}, {0.75f, 0.75f, 0.8f, 1}};
  else if (name == "gui.button.active") out = {{0.2f, 0.2f, 0.24f, 0.95f}, {0.85f, 0.85f, 0.9f, 1}};
  else if (name == "gui.textfield") out = {{0.08f, 0.08f, 0.1f, 0.95f}, {0.45f, 0.45f, 0.5f, 1}};
  else if (name == "gui.textfield.focused") out = {{0.08f, 0.08f, 0.1f, 0.95f}, {0.9f, 0.8f, 0.3f, 1}};
  else if (name == "gui.solid") out = {{1, 1, 1, 1}, {1, 1, 1, 1}};  // opaque: the tint is the colour
  else out = {{0.1f, 0.1f, 0.12f, 0.8f}, {0.35f, 0.35f, 0.4f, 1}};
  return true;
}

}  // namespace

// Paints the commands in the list's paint order. Within one command the background goes down
// first, then the texture, then the text, so later parts cover earlier ones.
void Painter::DrawGui() {
  const GuiDrawList& list = engine.gui().drawList();
  for (size_t index : list.PaintOrder()) {
    const GuiDrawCommand& cmd = list.commands[index];
    if (!cmd.visible()) continue;
    const Rect rc = box.GuiToWindow(cmd.rect);
    const Rect clip = box.GuiToWindow(cmd.clip);
    Clip(clip);
    // A disabled control keeps its colours and loses half its alpha, in each part drawn below.
    const float fade = cmd.enabled ? 1.0f : 0.5f;
    ++stats.guiCommands;
    if (!cmd.background.empty()) {
      Look look;
      if (BuiltInLook(cmd.background, look)) {
        Color f = look.fill * cmd.backgroundTint, e = look.edge * cmd.backgroundTint;
        f.a *= fade;
        e.a *= fade;
        Fill(rc, e);
        // The border is one GUI unit thick but at least one pixel: at scale 2 a 100-pixel-wide box
        // keeps a 96-pixel fill, at scale 0.5 a 98-pixel one.
        const float b = std::max(1.0f, box.scale);
        Fill({rc.x + b, rc.y + b, rc.width - 2 * b, rc.height - 2 * b}, f);
      } else {
        Color t = cmd.backgroundTint;
        t.a *= fade;
        Rectangle(textures.Get(cmd.background, rc.width, rc.height).texture, rc, {0, 0, 1, 1}, t);
      }
    }
    // Padding is in GUI units while `rc` is already in window pixels, hence the scale.
    const Rect inner{rc.x + cmd.padding.left * box.scale, rc.y + cmd.padding.top * box.scale,
                     rc.width - (cmd.padding.left + cmd.padding.right) * box.scale,
                     rc.height - (cmd.padding.top + cmd.padding.bottom) * box.scale};
    if (!cmd.texture.empty()) {
      // A Texture command fills its whole rectangle by its own scale mode; a picture in another
      // control is fitted inside the padding.
      const bool whole = cmd.kind == GuiCommandKind::Texture;
      Rect area = whole ? rc : inner;
      ScaleMode mode = whole ? cmd.scaleMode : ScaleMode::ScaleToFit;
      const float aspect = textures.Aspect(cmd.texture);
      Rect dst = area, uv{0, 0, 1, 1};
      const float areaAspect = area.width / std::max(area.height, 1e-6f);
      if (mode == ScaleMode::ScaleToFit) {
        float w = area.width, h = area.height;
        // A 200x100 area and a square picture give 2 > 1, so w becomes 100 and the picture sits 50
        // pixels in from the left.
        if (areaAspect > aspect) w = h * aspect; else h = w / std::max(aspect, 1e-6f);
        dst = {area.x + (area.width - w) * 0.5f, area.y + (area.height - h) * 0.5f, w, h};
      } else if (mode == ScaleMode::ScaleAndCrop) {
        if (areaAspect > aspect) {
          // The same area and picture give v = 0.5: the full width is used and the rows from 0.25
          // to 0.75.
          const float v = aspect / areaAspect;
          uv = {0, (1 - v) * 0.5f, 1, v};
        } else {
          const float u = areaAspect / std::max(aspect, 1e-6f);
          uv = {(1 - u) * 0.5f, 0, u, 1};
        }
      }
      Color t = cmd.tint;
      t.a *= fade;
      // Dividing by the uv size asks for the whole picture's size, not the visible part's: 100
      // pixels showing half the rows means a height of 200.
      Rectangle(textures.Get(cmd.texture, dst.width / uv.width, dst.height / uv.height).texture, dst, uv, t);
    }
    std::string shown = cmd.text;
    // The caret is added before the empty check, so a focused field without text still shows it.
    if (cmd.kind == GuiCommandKind::TextField && cmd.state == GuiControlState::Focused) shown += "|";
    if (!shown.empty()) {
      TextRequest req;
      req.text = shown;
      req.richText = cmd.richText && cmd.kind != GuiCommandKind::TextField;
      req.color = cmd.textColor;
      req.color.a *= fade;
      req.size = static_cast<float>(cmd.fontSize);
      req.pixelsPerPoint = cmd.fontScale * box.scale;
      req.font = cmd.font.empty() ? "DejaVuSans" : cmd.font;
      req.style = cmd.fontStyle;
      // Zero stands for no wrapping, so a very narrow box is held at 1.
      req.wrapWidth = cmd.wordWrap ? std::max(1.0f, inner.width) : 0;
      const float ax = AnchorX(cmd.alignment), ay = AnchorY(cmd.alignment);
      req.alignment = ax == 0 ? TextAlignment::Left : ax == 1 ? TextAlignment::Right : TextAlignment::Center;
      TextBlock b = text.Layout(req);
      // The anchor shares out the free space: a 60-pixel block in 100 pixels at anchor 0.5 starts
      // 20 in.
      text.Draw(b, {inner.x + (inner.width - b.width) * ax, inner.y + (inner.height - b.height) * ay});
    }
  }
  Clip(box.content());
}

}  // namespace eng::sdl
