// Screen-space UI in hierarchy order: images (and the buttons drawn through
// them), drop-downs, texts.
#include <algorithm>
#include <cmath>

#include "platform/backend/sdl/painter.hpp"
#include "platform/engine/ui_components.hpp"

namespace eng::sdl {
namespace {

// Parents are appended before their children, so children paint over them. A dead or inactive
// object cuts off its whole subtree.
void Walk(GameObject& go, std::vector<GameObject*>& out) {
  if (!go.alive() || !go.activeInHierarchy()) return;
  out.push_back(&go);
  for (Transform* c : go.transform().children()) Walk(c->gameObject(), out);
}

// Logical screen rectangle (bottom-left origin) to window pixels.
Rect ToWindow(const Letterbox& box, Rect s) {
  // Logical y grows upward and window y downward, so the top-left window corner comes from the
  // rectangle's yMax.
  Vec2 tl = box.ScreenToWindow({s.x, s.yMax()});
  return {tl.x, tl.y, s.width * box.scale, s.height * box.scale};
}

// Point on the rectangle's edge in direction `deg` (0 = up, clockwise) from its centre.
Vec2 EdgePoint(Rect r, float deg) {
  const float a = deg * kDeg2Rad;
  const float dx = std::sin(a), dy = -std::cos(a);
  const float hw = r.width * 0.5f, hh = r.height * 0.5f;
  // The ray is scaled until it meets the nearer pair of sides. For a 200 × 100 rectangle at 45°,
  // the vertical limit wins with t about 70.7, giving a point 50 right and 50 up from the centre,
  // on the top edge. The small floors avoid dividing by zero on a flat rectangle.
  const float t = 1.0f / std::max(std::fabs(dx) / std::max(hw, 1e-6f), std::fabs(dy) / std::max(hh, 1e-6f));
  return {r.x + hw + dx * t, r.y + hh + dy * t};
}

}  // namespace

void Painter::DrawUi() {
  std::vector<GameObject*> order;
  // Only roots start a walk, since children are reached through their parents. Starting from every
  // object would draw children more than once.
  for (GameObject* go : engine.AllObjects())
    if (!go->transform().parent()) Walk(*go, order);
  const Vec2 screen{static_cast<float>(engine.screen().width), static_cast<float>(engine.screen().height)};
  for (GameObject* go : order) {
    for (const auto& comp : go->components()) {
      if (!comp->alive()) continue;
      if (auto* img = dynamic_cast<const Image*>(comp.get())) {
        if (!img->enabled) continue;
        const Button* button = go->GetComponent<Button>();
        // A button replaces the image's sprite and tints its colour according to its state, but
        // the image still supplies the rectangle, type and fill.
        Sprite sprite = button ? button->StateSprite() : img->sprite;
        Color col = img->color * (button ? button->StateColor() : Color::White());
        if (col.a <= 0) continue;
        Rect full = ToWindow(box, img->ScreenRect(screen));
        if (img->preserveAspect && sprite.valid()) {
          // The visible part's shape is the texture's aspect times the uv ratio: a 2:1 texture
          // showing half its width is square. Fitted into 200 × 50, that square becomes 50 × 50,
          // moved 75 to the right to stay centred.
          const float aspect = textures.Aspect(sprite.textureName()) * (sprite.uv.width / std::max(1e-3f, sprite.uv.height));
          float w = full.width, h = full.height;
          if (w / std::max(h, 1e-6f) > aspect) w = h * aspect; else h = w / std::max(aspect, 1e-6f);
          full = {full.x + (full.width - w) * 0.5f, full.y + (full.height - h) * 0.5f, w, h};
        }
        SDL_Texture* tex = sprite.valid() ? textures.Get(sprite.textureName(), full.width, full.height).texture
                                          : textures.White().texture;
        const Rect& suv = sprite.valid() ? sprite.uv : Rect{0, 0, 1, 1};
        // Sprite uv starts at the bottom and texture uv at the top. A sprite with y 0 and height
        // 0.25 therefore starts at v 0.75.
        Rect uv{suv.x, 1 - (suv.y + suv.height), suv.width, suv.height};
        const float fill = img->clampedFill();
        if (img->type == Image::Type::Filled && img->fillMethod == Image::FillMethod::Radial360) {
          if (fill <= 0) continue;
          // A fan from the centre, clockwise from the top.
          geo.Clear();
          const Vec2 c{full.x + full.width * 0.5f, full.y + full.height * 0.5f};
          // Maps a window point to the uv at the same relative place in the full rectangle, so the
          // picture stays put as the fill changes instead of being squeezed into the fan.
          auto tcOf = [&](Vec2 p) {
            return Vec2{uv.x + (p.x - full.x) / std::max(full.width, 1e-6f) * uv.width,
                        uv.y + (p.y - full.y) / std::max(full.height, 1e-6f) * uv.height};
          };
          Vec2 tcc = tcOf(c);
          geo.vertices.push_back(Vertex(c, col, tcc.x, tcc.y));
          // A full turn uses 64 triangles and a quarter 16, with at least two for tiny fills.
          const int steps = std::max(2, static_cast<int>(std::ceil(fill * 64)));
          for (int i = 0; i <= steps; ++i) {
            Vec2 p = EdgePoint(full, 360.0f * fill * static_cast<float>(i) / static_cast<float>(steps));
            Vec2 t = tcOf(p);
            geo.vertices.push_back(Vertex(p, col, t.x, t.y));
            // Vertex 0 is the centre, so edge point i sits at index i + 1. The first triangle,
            // added at i = 1, is 0, 1, 2.
            if (i > 0) geo.indices.insert(geo.indices.end(), {0, i, i + 1});
          }
          if (geo.Draw(r, tex)) ++stats.geometryCalls;
        } else if (img->type == Image::Type::Filled) {
          Rect part = ToWindow(box, img->FilledScreenRect(screen));
          if (part.width <= 0 || part.height <= 0) continue;
          // The texture is cropped in the same proportion as the rectangle. If the filled part
          // covers the left 100 of 200 pixels, it gets the left half of the uv width.
          Rect puv{uv.x + (part.x - full.x) / std::max(full.width, 1e-6f) * uv.width,
                   uv.y + (part.y - full.y) / std::max(full.height, 1e-6f) * uv.height,
                   part.width / std::max(full.width, 1e-6f) * uv.width, part.height / std::max(full.height, 1e-6f) * uv.height};
          Rectangle(tex, part, puv, col);
        } else {
          Rectangle(tex, full, uv, col);
        }
        ++stats.uiImages;
      } else if (auto* dd = dynamic_cast<const Dropdown*>(comp.get())) {
        if (!dd->enabled) continue;
        Rect rc = ToWindow(box, dd->ScreenRect(screen));
        // An Image on the same object serves as the background, so the plain grey box is drawn
        // only without one.
        if (!go->GetComponent<Image>()) Fill(rc, {0.95f, 0.95f, 0.95f, 1});
        TextRequest req;
        req.color = Color::Black();
        // Size is taken from the logical height, not the window one, because box.scale is passed
        // separately. A 40-unit-high box gives 18 points, and the floor is 8.
        req.size = std::max(8.0f, dd->ScreenRect(screen).height * 0.45f);
        req.pixelsPerPoint = box.scale;
        req.text = dd->captionText();
        TextBlock b = text.Layout(req);
        text.Draw(b, {rc.x + 8 * box.scale, rc.y + (rc.height - b.height) * 0.5f});
        // The arrow.
        geo.Clear();
        const float ax = rc.xMax() - rc.height * 0.5f, ay = rc.y + rc.height * 0.5f, s = rc.height * 0.15f;
        const Color dark{0.2f, 0.2f, 0.2f, 1};
        geo.vertices = {Vertex({ax - s, ay - s * 0.5f}, dark), Vertex({ax + s, ay - s * 0.5f}, dark), Vertex({ax, ay + s * 0.6f}, dark)};
        geo.indices = {0, 1, 2};
        if (geo.Draw(r, nullptr)) ++stats.geometryCalls;
        // Items are drawn at once, reusing the caption's request with only the text changed.
        // Objects later in the hierarchy therefore paint over an open list.
        if (dd->isExpanded()) {
          for (int i = 0; i < static_cast<int>(dd->options.size()); ++i) {
            Rect ir = ToWindow(box, dd->ItemScreenRect(i, screen));
            Fill(ir, i == dd->value() ? Color{0.78f, 0.86f, 1, 1} : Color::White());
            req.text = dd->options[static_cast<size_t>(i)].text;
            TextBlock ib = text.Layout(req);
            text.Draw(ib, {ir.x + 8 * box.scale, ir.y + (ir.height - ib.height) * 0.5f});
          }
        }
        ++stats.uiImages;
      } else if (auto* ut = dynamic_cast<const UiText*>(comp.get())) {
        if (!ut->enabled || ut->text.empty()) continue;
        Rect rc = ToWindow(box, ut->ScreenRect(screen));
        TextRequest req;
        req.text = ut->text;
        req.richText = ut->richText;
        req.color = ut->color;
        req.size = static_cast<float>(ut->fontSize);
        req.pixelsPerPoint = box.scale;
        req.font = ut->font;
        req.style = ut->fontStyle;
        req.lineSpacing = ut->lineSpacing;
        req.wrapWidth = ut->wordWrap ? rc.width : 0;
        const float ax = AnchorX(ut->alignment), ay = AnchorY(ut->alignment);
        req.alignment = ax == 0 ? TextAlignment::Left : ax == 1 ? TextAlignment::Right : TextAlignment::Center;
        TextBlock b = text.Layout(req);
        // The anchor fraction shares out the free space: a 100-pixel block in a 300-pixel box with
        // ax 0.5 starts 100 pixels in. A block larger than its box makes the space negative and
        // overhangs by the same fraction.
        text.Draw(b, {rc.x + (rc.width - b.width) * ax, rc.y + (rc.height - b.height) * ay});
        ++stats.uiTexts;
      }
    }
  }
}

}  // namespace eng::sdl
