/*
 * Turns the engine's current scene into a flat list of draw items, in window pixels, that a
 * renderer can replay from front to back of the list. Build runs three stages in painting order:
 * the cameras' world views, the screen-space UI, and the GUI draw list. Each stage converts its
 * rectangles or points through the viewport and appends to the frame's shared item, vertex, index
 * and text arrays. World renderers are first gathered and sorted per camera, while UI and GUI keep
 * the order the engine gives them. Clipping is itself an item in the list, so moving or dropping
 * one changes what the items after it may cover.
 */
#include "platform/engine/render_frame.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/engine/camera.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/gui.hpp"
#include "platform/engine/render_components.hpp"
#include "platform/engine/ui_components.hpp"

namespace eng {

// Fits the logical screen into the window with one uniform scale and centres it, leaving bars on
// the axis with room to spare. A 1920x1200 window with a 1920x1080 logical screen gives scale
// min(1, 1.11) = 1 and offsetY = (1200 - 1080) / 2 = 60.
Viewport ComputeViewport(int ww, int wh, int lw, int lh) {
  Viewport b;
  // All four sizes are raised to at least 1, so a zero-sized window or screen cannot cause a
  // division by zero below or give a zero scale.
  b.windowWidth = std::max(ww, 1);
  b.windowHeight = std::max(wh, 1);
  b.logicalWidth = std::max(lw, 1);
  b.logicalHeight = std::max(lh, 1);
  b.scale = std::min(static_cast<float>(b.windowWidth) / static_cast<float>(b.logicalWidth),
                     static_cast<float>(b.windowHeight) / static_cast<float>(b.logicalHeight));
  // Whole-pixel offsets keep the bars' edges sharp.
  b.offsetX = std::floor((static_cast<float>(b.windowWidth) - b.logicalWidth * b.scale) * 0.5f);
  b.offsetY = std::floor((static_cast<float>(b.windowHeight) - b.logicalHeight * b.scale) * 0.5f);
  return b;
}

// Interns a texture name: the id is the name's index in textureNames_, so both containers must
// grow together. An empty name gets kNoTexture and is not stored.
uint32_t RenderFrame::TextureId(const std::string& name) {
  if (name.empty()) return kNoTexture;
  auto it = textureIds_.find(name);
  if (it != textureIds_.end()) return it->second;
  const auto id = static_cast<uint32_t>(textureNames_.size());
  textureNames_.push_back(name);
  textureIds_.emplace(name, id);
  return id;
}

// Drops the recorded frame but keeps the texture names and ids, so an id handed out for one frame
// still means the same name in the next. The layer list and the viewport are also left as they
// are.
void RenderFrame::Clear() {
  items.clear();
  vertices.clear();
  indices.clear();
  texts.clear();
  cameras.clear();
  uiFirstItem = guiFirstItem = 0;
  counts = {};
}

namespace {

enum class ItemKind { Sprite, Label, Line, Mesh, Particles };

// One renderer waiting to be sorted for the current camera. The pointer is borrowed from the scene
// and is used only within the Camera1 call that filled the list.
struct Item {
  ItemKind kind;
  const Component* c;
  int layer;
  int order;
  // Distance used for sorting; a larger value is painted earlier within the same layer and order.
  float depth = 0;
  // Position in gathering order, the last tie-break of the sort.
  size_t seq = 0;
};

template <typename T>
bool Shown(const T& c) {
  return c.enabled && c.alive();
}

Vec2 Perp(Vec2 d) { return {-d.y, d.x}; }
// Gives a zero vector for lengths up to 1e-6 instead of dividing by almost nothing. Line relies on
// that zero to notice normals that cancel out.
Vec2 Norm(Vec2 d) {
  float l = d.Length();
  return l > 1e-6f ? d / l : Vec2{0, 0};
}
float Dot2(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
Vec2 XY(Vec3 v) { return {v.x, v.y}; }

// Logical screen rectangle (bottom-left origin) to window pixels.
Rect ToWindow(const Viewport& box, Rect s) {
  // With a bottom-left origin the top edge is yMax, so that corner becomes the top-left corner in
  // window pixels, where y runs down.
  Vec2 tl = box.ScreenToWindow({s.x, s.yMax()});
  return {tl.x, tl.y, s.width * box.scale, s.height * box.scale};
}

// Point on the rectangle's edge in direction `deg` (0 = up, clockwise) from its centre.
Vec2 EdgePoint(Rect r, float deg) {
  const float a = deg * kDeg2Rad;
  const float dx = std::sin(a), dy = -std::cos(a);
  const float hw = r.width * 0.5f, hh = r.height * 0.5f;
  // The distance along the ray to whichever side it meets first; the 1e-6 floors keep a flat
  // rectangle from dividing by zero. For a 100x50 rectangle at 90 degrees, dx is 1, so t = 1 /
  // (1/50) = 50 and the point is the middle of the right side.
  const float t = 1.0f / std::max(std::fabs(dx) / std::max(hw, 1e-6f), std::fabs(dy) / std::max(hh, 1e-6f));
  return {r.x + hw + dx * t, r.y + hh + dy * t};
}

struct Look {
  Color fill;
  Color edge;
};

// The looks of the default GUI skin ("gui.box", "gui.button.hover", ...), and
// "gui.solid", an opaque fill in the style's tint.
bool BuiltInLook(const std::string& name, Look& out) {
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

// A mesh triangle in window pixels with its view depth, ready to be sorted
// with the other triangles of its sort bucket.
struct MeshTri {
  struct Vert {
    FrameVertex v;
    float z;
  };
  // Colours are already lit and positions already projected, so sorting and splitting need neither
  // the mesh nor the camera again.
  FrameVertex v[3];
  float z[3];
  uint32_t texture;
  // Pixel size at which the whole texture is wanted; CollectMesh settles it once the mesh has been
  // walked.
  Vec2 need;
  // Mean depth of the three corners, the key for painter's order.
  float depth() const { return (z[0] + z[1] + z[2]) / 3; }
};

// Holds references to the engine, viewport, assets and frame, so all four must outlive it. The
// vectors at the end are scratch space that is refilled for each camera, bucket or mesh.
class FrameBuilder {
 public:
  FrameBuilder(Engine& e, const Viewport& box, RenderAssets& assets, RenderFrame& f)
      : engine_(e), box_(box), assets_(assets), f_(f) {}

  void Build() {
    // Clearing comes first because all later steps append, and the item indices stored below count
    // from an empty list.
    f_.Clear();
    f_.viewport = box_;
    clip_ = {0, 0, static_cast<float>(box_.windowWidth), static_cast<float>(box_.windowHeight)};
    Cameras();
    // Undoes the last camera's clip before the UI. This clip item lies just before uiFirstItem, so
    // the index points at the UI's own first item.
    Clip(box_.content());
    f_.uiFirstItem = f_.items.size();
    Ui();
    f_.guiFirstItem = f_.items.size();
    Gui();
  }

 private:
  // --- items ------------------------------------------------------------------
  void Clip(Rect window) { ClipRaw(window.Intersect(box_.content())); }
  // A clip that may reach past the game's screen (the letterbox bars).
  void ClipRaw(Rect window) {
    DrawItem it;
    it.op = DrawOp::Clip;
    it.rect = window;
    f_.items.push_back(it);
    // Remembered so that FillBars can widen the clip for a moment and then put it back.
    clipNow_ = window;
  }
  void Fill(Rect window, Color c, bool opaque = false) {
    DrawItem it;
    it.op = DrawOp::Fill;
    it.rect = window;
    it.color = c;
    it.opaque = opaque;
    f_.items.push_back(it);
  }
  // Corners and texture coordinates are paired by index. Callers here pass them as top-left,
  // top-right, bottom-right, bottom-left of the picture, with v growing downwards.
  void Quad(uint32_t tex, Vec2 need, const Vec2 (&c)[4], const Vec2 (&uv)[4], Color col) {
    DrawItem it;
    it.op = DrawOp::Quad;
    it.texture = tex;
    it.need = need;
    it.color = col;
    for (int i = 0; i < 4; ++i) {
      it.corners[i] = c[i];
      it.uv[i] = uv[i];
    }
    f_.items.push_back(it);
  }
  void Rectangle(uint32_t tex, Vec2 need, Rect w, Rect uv, Color col) {
    const Vec2 c[4] = {{w.x, w.y}, {w.xMax(), w.y}, {w.xMax(), w.yMax()}, {w.x, w.yMax()}};
    const Vec2 t[4] = {{uv.x, uv.y}, {uv.xMax(), uv.y}, {uv.xMax(), uv.yMax()}, {uv.x, uv.yMax()}};
    Quad(tex, need, c, t, col);
  }
  // Opens a triangle batch; vertices and indices pushed until EndTriangles belong to it.
  void BeginTriangles(uint32_t tex, Vec2 need) {
    DrawItem it;
    it.op = DrawOp::Triangles;
    it.texture = tex;
    it.need = need;
    it.first = static_cast<uint32_t>(f_.indices.size());
    it.vertexFirst = static_cast<uint32_t>(f_.vertices.size());
    f_.items.push_back(it);
    // Start of this batch in the shared vertex array; Line counts its strip from here.
    base_ = static_cast<int>(f_.vertices.size());
  }
  // Returns the vertex's index in the frame's whole vertex array, not within the batch. Index
  // values pushed by callers are therefore absolute.
  int Vert(Vec2 p, Color c, float u = 0, float v = 0) {
    f_.vertices.push_back({p, c, {u, v}});
    return static_cast<int>(f_.vertices.size()) - 1;
  }
  // Closes the batch; an empty one is dropped. Returns whether it holds anything.
  bool EndTriangles() {
    // The batch's size is simply what the shared arrays gained since BeginTriangles.
    DrawItem& it = f_.items.back();
    it.count = static_cast<uint32_t>(f_.indices.size()) - it.first;
    it.vertexCount = static_cast<uint32_t>(f_.vertices.size()) - it.vertexFirst;
    if (it.count == 0) {
      f_.items.pop_back();
      return false;
    }
    return true;
  }
  // The text itself goes into the frame's texts array and the item stores only its index there,
  // which is why the index is read before the push.
  void Text(TextDraw run) {
    DrawItem it;
    it.op = DrawOp::Text;
    it.first = static_cast<uint32_t>(f_.texts.size());
    f_.texts.push_back(std::move(run));
    f_.items.push_back(it);
  }

  // --- world ------------------------------------------------------------------
  Vec3 Project(const Camera& cam, Vec3 world) const {
    Vec3 s = cam.WorldToScreenPoint(world);
    Vec2 w = box_.ScreenToWindow({s.x, s.y});
    return {w.x, w.y, s.z};
  }
  // Behind a perspective camera's near plane, or behind an orthographic one,
  // nothing shows; beyond the far plane neither.
  static bool Visible(const Camera& cam, float z) {
    // The comparison of z with itself is false only for NaN, so a point that could not be
    // projected is rejected too.
    if (!(z == z) || z > cam.farClipPlane) return false;
    return cam.orthographic ? z >= 0 : z >= cam.nearClipPlane;
  }
  int LayerIndex(const std::string& layer) const {
    auto it = std::find(f_.layers.begin(), f_.layers.end(), layer);
    // A layer name missing from the list gets the index after the last one, so it is painted over
    // all known layers.
    return it == f_.layers.end() ? static_cast<int>(f_.layers.size()) : static_cast<int>(it - f_.layers.begin());
  }
  Rect ViewRect(const Camera& cam) const {
    const Rect pr = cam.pixelRect();  // logical, bottom-left origin
    const Vec2 tl = box_.ScreenToWindow({pr.x, pr.yMax()});
    return {tl.x, tl.y, pr.width * box_.scale, pr.height * box_.scale};
  }

  void Cameras() {
    std::vector<Camera*> cams = engine_.cameras();
    // Lower depth is painted first, and the stable sort keeps the engine's order among cameras of
    // equal depth.
    std::stable_sort(cams.begin(), cams.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    // A camera whose whole view a later camera clears draws nothing that shows.
    const Rect content = box_.content();
    auto inside = [](Rect a, Rect b) { return a.x >= b.x && a.y >= b.y && a.xMax() <= b.xMax() && a.yMax() <= b.yMax(); };
    for (size_t i = 0; i < cams.size(); ++i) {
      const Rect view = ViewRect(*cams[i]).Intersect(content);
      bool hidden = false;
      // Only cameras painted later can cover this one, and only if they clear their background;
      // without the clear, this view could still show through. The views are compared after being
      // cut to the game's screen, so parts lying outside it do not matter.
      for (size_t j = i + 1; j < cams.size() && !hidden; ++j)
        hidden = cams[j]->clearColor && inside(view, ViewRect(*cams[j]).Intersect(content));
      if (!hidden) Camera1(*cams[i]);
    }
  }

  void Camera1(const Camera& cam) {
    ++f_.counts.cameras;
    CameraPass pass;
    // Taken before the clip and the background fill, so both belong to this camera's range of
    // items.
    pass.firstItem = f_.items.size();
    const Rect view = ViewRect(cam);
    pass.view = view;
    Clip(view);
    if (cam.clearColor) {
      Color bg = cam.backgroundColor;
      // Alpha is forced to 1 so the clear replaces what is beneath instead of blending with it.
      bg.a = 1;
      pass.clears = true;
      pass.clear = bg;
      Fill(view.Intersect(box_.content()), bg, true);
    }
    // Every visible renderer, then one sort: layer, order, farther first.
    items_.clear();
    size_t seq = 0;
    auto add = [&](ItemKind k, const Component& c, const std::string& layer, int order) {
      // The sort distance is measured to the object's position; meshes overwrite it right after
      // the call.
      items_.push_back({k, &c, LayerIndex(layer), order, cam.SortDistance(c.transform().position()), seq++});
    };
    bool meshes = false;
    for (GameObject* go : engine_.AllObjects()) {
      // Cam.Sees decides per object, so all renderers on one object are accepted or skipped
      // together.
      if (!go->alive() || !go->activeInHierarchy() || !cam.Sees(*go)) continue;
      for (const auto& comp : go->components()) {
        const Component* c = comp.get();
        if (!c->alive()) continue;
        // Each component takes the first branch whose type matches. Renderers with nothing to
        // draw, such as an empty text or a line of one point, are left out here and so cost no
        // sorting.
        if (auto* s = dynamic_cast<const SpriteRenderer*>(c)) {
          if (Shown(*s) && s->sprite.valid()) add(ItemKind::Sprite, *s, s->sortingLayer, s->sortingOrder);
        } else if (auto* t = dynamic_cast<const TextLabel*>(c)) {
          if (Shown(*t) && !t->text.empty()) add(ItemKind::Label, *t, t->sortingLayer, t->sortingOrder);
        } else if (auto* l = dynamic_cast<const LineRenderer*>(c)) {
          if (Shown(*l) && l->positions.size() >= 2) add(ItemKind::Line, *l, l->sortingLayer, l->sortingOrder);
        } else if (auto* m = dynamic_cast<const MeshRenderer*>(c)) {
          if (Shown(*m)) {
            add(ItemKind::Mesh, *m, m->sortingLayer, m->sortingOrder);
            // A mesh may lie far from its object's origin, so the centre of its bounds is used
            // instead. This relies on add having just pushed the entry at the back.
            items_.back().depth = cam.SortDistance(m->bounds().center);
            meshes = true;
          }
        } else if (auto* p = dynamic_cast<const ParticleSystem*>(c)) {
          if (Shown(*p) && p->particleCount() > 0) add(ItemKind::Particles, *p, p->sortingLayer, p->sortingOrder);
        }
      }
    }
    // The gathering number makes the order total, so plain std::sort gives the same result each
    // time even for equal layer, order and depth.
    std::sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
      if (a.layer != b.layer) return a.layer < b.layer;
      if (a.order != b.order) return a.order < b.order;
      if (a.depth != b.depth) return a.depth > b.depth;
      return a.seq < b.seq;
    });
    // Only mesh drawing reads the lights, so the scene is searched for them only when a mesh was
    // gathered.
    if (meshes) FindLights();
    for (size_t i = 0; i < items_.size(); ++i) {
      const Item& it = items_[i];
      switch (it.kind) {
        case ItemKind::Sprite: Sprite1(cam, *static_cast<const SpriteRenderer*>(it.c)); break;
        case ItemKind::Label: Label(cam, *static_cast<const TextLabel*>(it.c)); break;
        case ItemKind::Line: Line(cam, *static_cast<const LineRenderer*>(it.c)); break;
        case ItemKind::Particles: Particles(cam, *static_cast<const ParticleSystem*>(it.c)); break;
        case ItemKind::Mesh: {
          // The meshes of one sort bucket are drawn together, triangle by
          // triangle from the farthest, so one mesh can stand on another.
          const bool firstOfBucket = std::none_of(items_.begin(), items_.begin() + static_cast<long>(i), [&](const Item& o) {
            return o.kind == ItemKind::Mesh && o.layer == it.layer && o.order == it.order;
          });
          // The bucket is painted at the place of its farthest mesh, and its later entries are
          // skipped. With a mesh at distance 10, a sprite at 5 and a mesh at 3 in the same layer
          // and order, both meshes are painted first and the sprite after them.
          if (firstOfBucket) MeshBucket(cam, i);
          break;
        }
      }
    }
    pass.itemCount = f_.items.size() - pass.firstItem;
    f_.cameras.push_back(pass);
  }

  // Draws a sprite as one quad whose corners are projected separately, so a turned sprite needs no
  // special case.
  void Sprite1(const Camera& cam, const SpriteRenderer& s) {
    const Color col = s.drawColor();
    if (col.a <= 0) return;
    std::vector<Vec3> wc = s.WorldCorners();  // BL, BR, TR, TL of the picture
    Vec3 p[4];
    for (int i = 0; i < 4; ++i) {
      p[i] = Project(cam, wc[static_cast<size_t>(i)]);
      // One corner outside the depth range drops the whole sprite; nothing is cut at the near or
      // far plane.
      if (!Visible(cam, p[i].z)) return;
    }
    // Off the screen: nothing to draw (the reels keep many symbols out of view).
    const float x0 = std::min({p[0].x, p[1].x, p[2].x, p[3].x}), x1 = std::max({p[0].x, p[1].x, p[2].x, p[3].x});
    const float y0 = std::min({p[0].y, p[1].y, p[2].y, p[3].y}), y1 = std::max({p[0].y, p[1].y, p[2].y, p[3].y});
    const Rect content = box_.content();
    if (x1 < content.x || y1 < content.y || x0 > content.xMax() || y0 > content.yMax()) return;
    const Rect& uv = s.sprite.uv;
    // The absolute value allows for mirrored uv rectangles, and the floor keeps the division below
    // finite.
    const float uw = std::max(1e-3f, std::fabs(uv.width)), vh = std::max(1e-3f, std::fabs(uv.height));
    // The size the whole texture would have at this scale, not only the part shown. A sprite that
    // uses a quarter of the texture's width and covers 64 pixels needs 64 / 0.25 = 256.
    const float needW = (XY(p[1]) - XY(p[0])).Length() / uw, needH = (XY(p[3]) - XY(p[0])).Length() / vh;
    // Sprite uv has its origin bottom-left; textures top-left.
    const float u0 = uv.x, u1 = uv.x + uv.width, vb = 1 - uv.y, vt = 1 - (uv.y + uv.height);
    // Reorders the corners to start at the top left, matching the texture coordinates. With uv.y =
    // 0.25 and height 0.5, the flipped range runs from vt = 0.25 at the top to vb = 0.75 at the
    // bottom.
    const Vec2 corners[4] = {XY(p[3]), XY(p[2]), XY(p[1]), XY(p[0])};
    const Vec2 tc[4] = {{u0, vt}, {u1, vt}, {u1, vb}, {u0, vb}};
    Quad(f_.TextureId(s.sprite.textureName()), {needW, needH}, corners, tc, col);
    ++f_.counts.sprites;
    // The bars are built from the upright bounding rectangle of the corners, not from the corners
    // themselves.
    if (s.fillsLetterbox) FillBars(f_.TextureId(s.sprite.textureName()), {needW, needH}, {x0, y0, x1 - x0, y1 - y0}, tc, col);
  }

  // The backdrop's edges stretched over the bars of a letterboxed window:
  // from each side of the picture that reaches the game's screen edge out to
  // the window's edge, one texel row (or column) of that side. Only the bars
  // are drawn; the screen itself stays clipped as it was.
  void FillBars(uint32_t tex, Vec2 need, Rect pic, const Vec2 (&tc)[4], Color col) {
    const Rect content = box_.content();
    const float win = static_cast<float>(box_.windowWidth), hin = static_cast<float>(box_.windowHeight);
    // Viewport offsets are rounded to whole pixels, so an edge meant to touch the screen's border
    // may miss it by a fraction; within 1.5 pixels it counts as touching.
    const float tol = 1.5f;
    // One step is one pixel of the texture at its drawn size, so a picture needing 256 pixels
    // across uses a strip 1/256 wide.
    const float texelU = 1 / std::max(1.0f, need.x), texelV = 1 / std::max(1.0f, need.y);
    const float u0 = tc[0].x, u1 = tc[1].x, vt = tc[0].y, vb = tc[3].y;
    // The step follows the direction of the coordinates, so on a mirrored picture it still leads
    // inwards from the edge.
    const float du = u1 >= u0 ? texelU : -texelU, dv = vb >= vt ? texelV : -texelV;
    struct Bar {
      Rect r;
      Rect uv;  // u0, v0, u1, v1
    };
    std::vector<Bar> bars;
    // A bar is added only where the window really has one on that side. The top bar spans from the
    // window's top to the picture's top and repeats the first row of the picture across its
    // height.
    if (content.y > 0 && pic.y <= content.y + tol) bars.push_back({{pic.x, 0, pic.width, pic.y}, {u0, vt, u1, vt + dv}});
    if (content.yMax() < hin && pic.yMax() >= content.yMax() - tol)
      bars.push_back({{pic.x, pic.yMax(), pic.width, hin - pic.yMax()}, {u0, vb - dv, u1, vb}});
    if (content.x > 0 && pic.x <= content.x + tol) bars.push_back({{0, pic.y, pic.x, pic.height}, {u0, vt, u0 + du, vb}});
    if (content.xMax() < win && pic.xMax() >= content.xMax() - tol)
      bars.push_back({{pic.xMax(), pic.y, win - pic.xMax(), pic.height}, {u1 - du, vt, u1, vb}});
    if (bars.empty()) return;
    const Rect kept = clipNow_;
    // Must be ClipRaw: Clip would cut the area back to the game's screen and nothing would reach
    // the bars.
    ClipRaw({0, 0, win, hin});
    for (const Bar& b : bars) {
      // A picture that already reaches the window's edge leaves a bar of zero or negative size,
      // which is skipped.
      if (b.r.width <= 0 || b.r.height <= 0) continue;
      const Vec2 c[4] = {{b.r.x, b.r.y}, {b.r.xMax(), b.r.y}, {b.r.xMax(), b.r.yMax()}, {b.r.x, b.r.yMax()}};
      const Vec2 uv[4] = {{b.uv.x, b.uv.y}, {b.uv.width, b.uv.y}, {b.uv.width, b.uv.height}, {b.uv.x, b.uv.height}};
      Quad(tex, need, c, uv, col);
    }
    ClipRaw(kept);
  }

  void Label(const Camera& cam, const TextLabel& t) {
    if (!assets_.CanDrawText()) return;
    const Transform& tr = t.transform();
    const Vec3 pos = tr.position();
    const Vec3 p0 = Project(cam, pos);
    if (!Visible(cam, p0.z)) return;
    // One point of type is characterSize × 0.1 world units along the label's up axis.
    const Vec3 scale = tr.lossyScale();
    const float unit = t.characterSize * TextLabel::kWorldUnitsPerPoint * std::fabs(scale.y);
    // Projecting a second point one type point further up measures the size on screen, so
    // distance, zoom and tilt are all included in the result.
    const Vec3 p1 = Project(cam, pos + tr.up() * unit);
    const Vec2 up = XY(p1) - XY(p0);
    const float ppp = up.Length();
    // Written as a negated comparison so that NaN is refused together with sizes too small to see.
    if (!(ppp > 0.01f)) return;
    TextDraw run;
    run.text = t.text;
    run.richText = t.richText;
    if (t.richText && t.markupSizeReference > 0) run.runs = t.Runs();
    run.color = t.color;
    run.size = static_cast<float>(t.effectiveFontSize());
    run.pixelsPerPoint = ppp;
    run.font = t.font;
    run.style = t.fontStyle;
    run.lineSpacing = t.lineSpacing;
    run.alignment = t.alignment;
    // The anchor point of the block sits on the object's position.
    const float angle = std::atan2(up.x, -up.y) * kRad2Deg;
    // The box has no size, so the anchor fractions alone decide how the text block lies around
    // this point.
    run.box = {p0.x, p0.y, 0, 0};
    // The limit is given in world units along the label's right axis and is projected to pixels in
    // the same way as the type size.
    if (t.maxWidth > 0) run.fitWidth = (XY(Project(cam, pos + tr.right() * (t.maxWidth * std::fabs(scale.x)))) - XY(p0)).Length();
    run.anchor = {AnchorX(t.anchor), AnchorY(t.anchor)};
    // Degrees clockwise from upright: up = (0, -n) gives atan2(0, n) = 0, and up = (n, 0) gives
    // 90. Tiny angles from rounding are set to exactly 0.
    run.angle = std::fabs(angle) < 0.01f ? 0.0f : angle;
    run.pivot = {p0.x, p0.y};
    Text(std::move(run));
    ++f_.counts.texts;
  }

  // Builds a strip with two vertices per point, one on each side, and joins each point to the one
  // before it with two triangles. Width and colour are blended by the world distance covered so
  // far.
  void Line(const Camera& cam, const LineRenderer& l) {
    std::vector<Vec3> world = l.WorldPositions();
    // A loop is closed by visiting the first point again, which makes sense only with three or
    // more points.
    if (l.loop && world.size() >= 3) world.push_back(world.front());
    // Screen points, skipping repeats, with the world length along the line.
    struct Pt {
      Vec2 p;
      float ppu;    // window pixels per world unit here
      float along;  // world distance from the start
    };
    std::vector<Pt> pts;
    const Vec3 right = cam.transform().right();
    float along = 0;
    for (size_t i = 0; i < world.size(); ++i) {
      Vec3 s = Project(cam, world[i]);
      // A single point outside the depth range drops the whole line.
      if (!Visible(cam, s.z)) return;
      if (i > 0) along += Distance(world[i], world[i - 1]);
      Vec2 sp = XY(s);
      // Repeated points give no direction to build a side from. Their world length has already
      // been added, so skipping them does not shift the blend for later points.
      if (!pts.empty() && (sp - pts.back().p).Length() < 0.01f) continue;
      // Measured separately at each point, so under perspective the line gets thinner with
      // distance.
      float ppu = (XY(Project(cam, world[i] + right)) - sp).Length();
      pts.push_back({sp, ppu, along});
    }
    if (pts.size() < 2) return;
    const float total = std::max(along, 1e-6f);
    const Color mat = l.material.color;
    BeginTriangles(kNoTexture, {});
    for (size_t i = 0; i < pts.size(); ++i) {
      const float f = pts[i].along / total;
      const float width = LerpUnclamped(l.startWidth, l.endWidth, f) * pts[i].ppu;
      Color c{LerpUnclamped(l.startColor.r, l.endColor.r, f), LerpUnclamped(l.startColor.g, l.endColor.g, f),
              LerpUnclamped(l.startColor.b, l.endColor.b, f), LerpUnclamped(l.startColor.a, l.endColor.a, f)};
      c = c * mat;
      // The first point has no incoming segment and borrows the outgoing one; the last point
      // reuses its incoming direction.
      Vec2 dIn = i > 0 ? Norm(pts[i].p - pts[i - 1].p) : Norm(pts[1].p - pts[0].p);
      Vec2 dOut = i + 1 < pts.size() ? Norm(pts[i + 1].p - pts[i].p) : dIn;
      Vec2 nIn = Perp(dIn), nOut = Perp(dOut);
      Vec2 miter = Norm(nIn + nOut);
      // The miter's length is either 1 or 0, and 0 means the line turns straight back and the two
      // normals cancelled. Below, half the width is divided by the cosine between miter and
      // normal: a right-angle turn at width 10 gives 5 / 0.707 = 7.07, and the 0.5 floor limits it
      // to 10.
      if (miter.Length() < 0.5f) miter = nOut;
      // Mitred joints, limited so sharp turns do not spike.
      const float half = width * 0.5f / std::max(0.5f, Dot2(miter, nOut));
      const int base = static_cast<int>(f_.vertices.size()) - base_;
      Vert(pts[i].p + miter * half, c);
      Vert(pts[i].p - miter * half, c);
      // The previous point's two vertices sit at base - 2 and base - 1, so exactly two vertices
      // must be pushed per point.
      if (i > 0)
        for (int k : {base - 2, base - 1, base + 1, base - 2, base + 1, base}) f_.indices.push_back(base_ + k);
    }
    EndTriangles();
    ++f_.counts.lines;
  }

  void Particles(const Camera& cam, const ParticleSystem& ps) {
    const Transform& tr = ps.transform();
    const Vec3 scale = tr.lossyScale();
    // Particles are square, so an uneven scale is reduced to its larger side.
    const float s = std::max({std::fabs(scale.x), std::fabs(scale.y), 1e-6f});
    const Vec3 right = cam.transform().right();
    const uint32_t tex = ps.material.mainTexture.valid() ? f_.TextureId(ps.material.mainTexture.name) : kDotTexture;
    BeginTriangles(tex, {});
    // Kept because the texture size wanted is known only after the loop.
    const size_t item = f_.items.size() - 1;
    float biggest = 1;
    int drawn = 0;
    for (const ParticleSystem::Particle& pt : ps.particles()) {
      const Vec3 w = tr.TransformPoint(pt.position);
      const Vec3 c = Project(cam, w);
      if (!Visible(cam, c.z)) continue;
      // The half size in pixels comes from projecting a point one particle size away along the
      // camera's right axis, so the quads stay upright in the window whatever the emitter's turn.
      const float half = 0.5f * (XY(Project(cam, w + right * (pt.size * s))) - XY(c)).Length();
      if (!(half > 0.05f)) continue;
      biggest = std::max(biggest, half * 2);
      const Color col = pt.color * ps.material.color;
      if (col.a <= 0) continue;
      const int a = Vert({c.x - half, c.y - half}, col, 0, 0), b = Vert({c.x + half, c.y - half}, col, 1, 0);
      const int d = Vert({c.x + half, c.y + half}, col, 1, 1), e = Vert({c.x - half, c.y + half}, col, 0, 1);
      // Two triangles share the diagonal from a to d, so four vertices serve six indices.
      for (int k : {a, b, d, a, d, e}) f_.indices.push_back(k);
      ++drawn;
    }
    // Has to happen before EndTriangles, which removes the item if no particle was drawn.
    f_.items[item].need = {biggest, biggest};
    EndTriangles();
    f_.counts.particles += drawn;
  }

  // --- meshes -------------------------------------------------------------------
  struct LightRef {
    Vec3 towards;  // unit vector from the surface towards the light
    Color color;
  };
  // Each enabled light is reduced to a direction and a colour times intensity; its position plays
  // no part, so it shines evenly everywhere. The ambient colour comes from the first enabled light
  // found, or is white if there is none.
  void FindLights() {
    lights_.clear();
    ambient_ = Color::White();
    bool first = true;
    for (Light* l : engine_.FindObjectsOfType<Light>()) {
      if (!l->enabled) continue;
      if (first) ambient_ = l->ambient;
      first = false;
      const Vec3 fwd = l->transform().forward();
      const Color c{l->color.r * l->intensity, l->color.g * l->intensity, l->color.b * l->intensity, 1};
      lights_.push_back({Vec3{-fwd.x, -fwd.y, -fwd.z}, c});
    }
  }
  // The colour a surface facing `normal` (world space) takes under the scene's lights.
  Color Lit(Vec3 normal) const {
    Color c = ambient_;
    for (const LightRef& l : lights_) {
      // Surfaces turned away from a light get 0 from it, not a negative amount that would darken
      // them. With ambient 0.2 and a white light of intensity 1 at 60 degrees, the sum is 0.2 +
      // 0.5 = 0.7.
      const float d = std::max(0.0f, Dot(normal, l.towards));
      c = {c.r + l.color.r * d, c.g + l.color.g * d, c.b + l.color.b * d, 1};
    }
    return {std::min(c.r, 1.0f), std::min(c.g, 1.0f), std::min(c.b, 1.0f), 1};
  }

  // Culls, lights and projects one mesh's triangles into `tris`.
  void CollectMesh(const Camera& cam, const MeshRenderer& m, std::vector<MeshTri>& tris) {
    const auto* filter = m.gameObject().GetComponent<MeshFilter>();
    if (!filter || !filter->mesh) return;
    ++f_.counts.meshes;
    const Mesh& mesh = *filter->mesh;
    const Transform& tr = m.transform();
    const size_t n = mesh.vertices.size();
    // Vertices are projected once each and looked up by index below, since triangles commonly
    // share them. Both arrays hold the current mesh only.
    sp_.resize(n);
    ok_.resize(n);
    float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
    for (size_t i = 0; i < n; ++i) {
      sp_[i] = Project(cam, tr.TransformPoint(mesh.vertices[i]));
      ok_[i] = Visible(cam, sp_[i].z);
      if (ok_[i]) {
        minX = std::min(minX, sp_[i].x), maxX = std::max(maxX, sp_[i].x);
        minY = std::min(minY, sp_[i].y), maxY = std::max(maxY, sp_[i].y);
      }
    }
    // Lit per object from its own turn: copies of one mesh differ.
    const bool lit = !lights_.empty() && mesh.normals.size() == n;
    const Quat turn = tr.rotation();
    // The larger side of the visible vertices' bounds. With no visible vertex it is a large
    // negative number, but then no triangle passes the checks below to use it.
    const float need = std::max(maxX - minX, maxY - minY);
    const bool hasUv = mesh.uv.size() == n, hasColor = mesh.colors.size() == n;
    // A mesh drawing small parts of a big texture (an atlas) needs that texture
    // at as many pixels per texture width as its most stretched edge shows.
    float texNeed = need;
    const size_t firstTri = tris.size();
    for (int sub = 0; sub < mesh.subMeshCount(); ++sub) {
      const std::vector<int>& idx = mesh.GetTriangles(sub);
      // A part of the mesh without its own material is drawn white and untextured.
      const bool hasMat = static_cast<size_t>(sub) < m.materials.size();
      const Material* mat = hasMat ? &m.materials[static_cast<size_t>(sub)] : nullptr;
      const uint32_t tex = mat && mat->mainTexture.valid() ? f_.TextureId(mat->mainTexture.name) : kNoTexture;
      const Color mc = mat ? mat->color : Color::White();
      // Indices left over after the last full group of three are ignored.
      for (size_t k = 0; k + 2 < idx.size(); k += 3) {
        const int a = idx[k], b = idx[k + 1], c = idx[k + 2];
        if (a < 0 || b < 0 || c < 0 || static_cast<size_t>(a) >= n || static_cast<size_t>(b) >= n ||
            static_cast<size_t>(c) >= n)
          continue;
        const size_t ua = static_cast<size_t>(a), ub = static_cast<size_t>(b), uc = static_cast<size_t>(c);
        // A triangle with one corner outside the depth range is dropped whole instead of being
        // cut.
        if (!ok_[ua] || !ok_[ub] || !ok_[uc]) continue;
        // A triangle shows from the side on which it runs clockwise; in window
        // pixels (y down) that is a positive signed area.
        const Vec2 e1 = XY(sp_[ub]) - XY(sp_[ua]), e2 = XY(sp_[uc]) - XY(sp_[ua]);
        // For corners (0,0), (10,0), (0,10) the value is 10 * 10 - 0 = 100, so the triangle is
        // kept; swapping two corners gives -100 and it is dropped. Triangles seen edge-on give 0
        // and are dropped as well.
        if (e1.x * e2.y - e1.y * e2.x <= 0) continue;
        if (hasUv && tex != kNoTexture) {
          const size_t v3[3] = {ua, ub, uc};
          for (int e = 0; e < 3; ++e) {
            const size_t p0 = v3[e], p1 = v3[(e + 1) % 3];
            const Vec2 d = XY(sp_[p1]) - XY(sp_[p0]);
            const Vec2 duv = mesh.uv[p1] - mesh.uv[p0];
            const float span = std::sqrt(duv.x * duv.x + duv.y * duv.y);
            // An edge 64 pixels long that spans 0.125 of the texture asks for 64 / 0.125 = 512
            // pixels. Edges with almost no span are left out, as the quotient would explode.
            if (span > 1e-4f) texNeed = std::max(texNeed, std::sqrt(d.x * d.x + d.y * d.y) / span);
          }
        }
        MeshTri t;
        t.texture = tex;
        t.need = {need, need};
        int j = 0;
        for (size_t v : {ua, ub, uc}) {
          Color col = (hasColor ? mesh.colors[v] : Color::White()) * mc;
          // Normals are only turned, not scaled. Without lights, or without exactly one normal per
          // vertex, the plain colour is kept and the ambient colour is not applied either.
          if (lit) col = col * Lit((turn * mesh.normals[v]).Normalized());
          const Vec2 tc = hasUv ? Vec2{mesh.uv[v].x, 1 - mesh.uv[v].y} : Vec2{0, 0};
          t.v[j] = {XY(sp_[v]), col, tc};
          t.z[j] = sp_[v].z;
          ++j;
        }
        tris.push_back(t);
      }
    }
    texNeed = std::min(texNeed, 4096.0f);
    // All triangles of this mesh share the final value, which is known only now. Starting at
    // firstTri leaves alone the meshes collected earlier into the same list.
    for (size_t i = firstTri; i < tris.size(); ++i) tris[i].need = {texNeed, texNeed};
  }

  // Splits a triangle in four through its edges' middles until its depth
  // span is within `span`, so that a large surface sorts piece by piece
  // against what stands on it.
  static void Split(const MeshTri& t, float span, int levels, std::vector<MeshTri>& out) {
    const float lo = std::min({t.z[0], t.z[1], t.z[2]}), hi = std::max({t.z[0], t.z[1], t.z[2]});
    // The level limit bounds the work at four to the power of levels pieces per triangle, even if
    // rounding keeps the span from being met.
    if (levels == 0 || hi - lo <= span) {
      out.push_back(t);
      return;
    }
    auto mid = [&](int a, int b) {
      MeshTri::Vert m;
      // Position, colour and uv are averaged alike, so the pieces together look the same as the
      // triangle they replace.
      m.v = {(t.v[a].position + t.v[b].position) * 0.5f,
             {(t.v[a].color.r + t.v[b].color.r) * 0.5f, (t.v[a].color.g + t.v[b].color.g) * 0.5f,
              (t.v[a].color.b + t.v[b].color.b) * 0.5f, (t.v[a].color.a + t.v[b].color.a) * 0.5f},
             (t.v[a].uv + t.v[b].uv) * 0.5f};
      m.z = (t.z[a] + t.z[b]) * 0.5f;
      return m;
    };
    const MeshTri::Vert m01 = mid(0, 1), m12 = mid(1, 2), m20 = mid(2, 0);
    const MeshTri::Vert c0{t.v[0], t.z[0]}, c1{t.v[1], t.z[1]}, c2{t.v[2], t.z[2]};
    // Three corner pieces and the middle one, all wound like the parent.
    for (const auto& q : {std::array<MeshTri::Vert, 3>{c0, m01, m20}, std::array<MeshTri::Vert, 3>{m01, c1, m12},
                          std::array<MeshTri::Vert, 3>{m20, m12, c2}, std::array<MeshTri::Vert, 3>{m01, m12, m20}}) {
      // Copying the parent carries over its texture and wanted size; only corners and depths are
      // replaced.
      MeshTri piece = t;
      for (int i = 0; i < 3; ++i) {
        piece.v[i] = q[static_cast<size_t>(i)].v;
        piece.z[i] = q[static_cast<size_t>(i)].z;
      }
      Split(piece, span, levels - 1, out);
    }
  }

  // Gathers all meshes sharing the layer and order of the entry at first, then paints their
  // triangles as one sorted set. Other kinds of items may sit between them in the list, so it is
  // scanned to the end.
  void MeshBucket(const Camera& cam, size_t first) {
    const Item& head = items_[first];
    tris_.clear();
    int count = 0;
    for (size_t i = first; i < items_.size(); ++i) {
      const Item& it = items_[i];
      if (it.kind != ItemKind::Mesh || it.layer != head.layer || it.order != head.order) continue;
      CollectMesh(cam, *static_cast<const MeshRenderer*>(it.c), tris_);
      ++count;
    }
    if (tris_.empty()) return;
    if (count > 1) {
      // Several meshes: large triangles are split so the sort can interleave them.
      float lo = 1e30f, hi = -1e30f;
      for (const MeshTri& t : tris_)
        for (float z : t.z) lo = std::min(lo, z), hi = std::max(hi, z);
      pieces_.clear();
      // Each split halves a triangle's depth span, and five halvings are a factor of 32. Even a
      // triangle covering the whole depth range therefore gets down to the wanted span: a range of
      // 3.2 gives pieces of 0.1.
      for (const MeshTri& t : tris_) Split(t, (hi - lo) / 32, 5, pieces_);
      tris_.swap(pieces_);
    }
    // Painter's order: farthest triangles first.
    std::stable_sort(tris_.begin(), tris_.end(), [](const MeshTri& x, const MeshTri& y) { return x.depth() > y.depth(); });
    // Counts the pieces after splitting, not the triangles of the source meshes.
    f_.counts.triangles += static_cast<int>(tris_.size());
    uint32_t current = tris_.front().texture;
    BeginTriangles(current, tris_.front().need);
    for (const MeshTri& t : tris_) {
      // A new batch starts at each change of texture, even back to one used before, since merging
      // equal textures would break the far-to-near order.
      if (t.texture != current) {
        EndTriangles();
        current = t.texture;
        BeginTriangles(current, t.need);
      }
      for (const FrameVertex& v : t.v) f_.indices.push_back(Vert(v.position, v.color, v.uv.x, v.uv.y));
    }
    EndTriangles();
  }

  // --- screen-space UI ------------------------------------------------------------
  void Ui() {
    // Objects are painted in this order, so later ones cover earlier ones.
    order_ = engine_.HierarchyOrder();
    const Vec2 screen{static_cast<float>(engine_.screen().width), static_cast<float>(engine_.screen().height)};
    const float s = box_.scale;
    for (GameObject* go : order_) {
      for (const auto& comp : go->components()) {
        if (!comp->alive()) continue;
        if (auto* img = dynamic_cast<const Image*>(comp.get())) {
          if (!img->enabled) continue;
          const Button* button = go->GetComponent<Button>();
          // A button on the same object replaces the image's sprite with the one for its state and
          // multiplies its colour in.
          eng::Sprite sprite = button ? button->StateSprite() : img->sprite;
          Color col = img->color * (button ? button->StateColor() : Color::White());
          if (col.a <= 0) continue;
          Rect full = ToWindow(box_, img->ScreenRect(screen));
          if (img->preserveAspect && sprite.valid()) {
            // The shape of the part shown, not of the whole texture: a 2:1 texture with a uv part
            // 0.25 wide and 0.5 high gives 2 * 0.5 = 1, a square.
            const float aspect = assets_.Aspect(sprite.textureName()) * (sprite.uv.width / std::max(1e-3f, sprite.uv.height));
            float w = full.width, h = full.height;
            if (w / std::max(h, 1e-6f) > aspect)
              w = h * aspect;
            else
              h = w / std::max(aspect, 1e-6f);
            full = {full.x + (full.width - w) * 0.5f, full.y + (full.height - h) * 0.5f, w, h};
          }
          const uint32_t tex = sprite.valid() ? f_.TextureId(sprite.textureName()) : kWhiteTexture;
          const Vec2 need{full.width, full.height};
          const Rect& suv = sprite.valid() ? sprite.uv : Rect{0, 0, 1, 1};
          // Flips to a top-left origin: y becomes the part's top edge and the height runs
          // downwards.
          Rect uv{suv.x, 1 - (suv.y + suv.height), suv.width, suv.height};
          const float fill = img->clampedFill();
          if (img->type == Image::Type::Filled && img->fillMethod == Image::FillMethod::Radial360) {
            if (fill <= 0) continue;
            // A fan from the centre, clockwise from the top.
            BeginTriangles(tex, need);
            const Vec2 c{full.x + full.width * 0.5f, full.y + full.height * 0.5f};
            auto tcOf = [&](Vec2 p) {
              // Coordinates follow from the position within the full rectangle, so the picture
              // stays still while the fill sweeps over it.
              return Vec2{uv.x + (p.x - full.x) / std::max(full.width, 1e-6f) * uv.width,
                          uv.y + (p.y - full.y) / std::max(full.height, 1e-6f) * uv.height};
            };
            Vec2 tcc = tcOf(c);
            const int centre = Vert(c, col, tcc.x, tcc.y);
            // A full circle takes 64 wedges and half a circle 32; very small fills still get two.
            const int steps = std::max(2, static_cast<int>(std::ceil(fill * 64)));
            for (int i = 0; i <= steps; ++i) {
              Vec2 p = EdgePoint(full, 360.0f * fill * static_cast<float>(i) / static_cast<float>(steps));
              Vec2 t = tcOf(p);
              const int v = Vert(p, col, t.x, t.y);
              if (i > 0)
                for (int k : {centre, v - 1, v}) f_.indices.push_back(k);
            }
            EndTriangles();
          } else if (img->type == Image::Type::Filled) {
            Rect part = ToWindow(box_, img->FilledScreenRect(screen));
            if (part.width <= 0 || part.height <= 0) continue;
            // Cuts the texture to the same fraction as the rectangle, so a bar filled to a quarter
            // shows a quarter of the picture instead of squeezing it.
            Rect puv{uv.x + (part.x - full.x) / std::max(full.width, 1e-6f) * uv.width,
                     uv.y + (part.y - full.y) / std::max(full.height, 1e-6f) * uv.height,
                     part.width / std::max(full.width, 1e-6f) * uv.width,
                     part.height / std::max(full.height, 1e-6f) * uv.height};
            Rectangle(tex, need, part, puv, col);
          } else {
            Rectangle(tex, need, full, uv, col);
          }
          ++f_.counts.uiImages;
        } else if (auto* dd = dynamic_cast<const Dropdown*>(comp.get())) {
          if (!dd->enabled) continue;
          Rect rc = ToWindow(box_, dd->ScreenRect(screen));
          // An Image on the same object serves as the background, so the plain fill is used only
          // without one.
          if (!go->GetComponent<Image>()) Fill(rc, {0.95f, 0.95f, 0.95f, 1});
          TextDraw run;
          run.color = Color::Black();
          // Stays in logical units because pixelsPerPoint applies the window scale; a box 40 high
          // gives size 18.
          run.size = std::max(8.0f, dd->ScreenRect(screen).height * 0.45f);
          run.pixelsPerPoint = s;
          run.text = dd->captionText();
          run.box = {rc.x + 8 * s, rc.y, 0, rc.height};
          run.anchor = {0, 0.5f};
          // Copied before the caption is moved away, so the list entries share its size and
          // colour.
          const TextDraw itemStyle = run;
          Text(std::move(run));
          // The arrow.
          const float ax = rc.xMax() - rc.height * 0.5f, ay = rc.y + rc.height * 0.5f, a = rc.height * 0.15f;
          const Color dark{0.2f, 0.2f, 0.2f, 1};
          BeginTriangles(kNoTexture, {});
          const int v0 = Vert({ax - a, ay - a * 0.5f}, dark), v1 = Vert({ax + a, ay - a * 0.5f}, dark),
                    v2 = Vert({ax, ay + a * 0.6f}, dark);
          for (int k : {v0, v1, v2}) f_.indices.push_back(k);
          EndTriangles();
          if (dd->isExpanded()) {
            for (int i = 0; i < static_cast<int>(dd->options.size()); ++i) {
              Rect ir = ToWindow(box_, dd->ItemScreenRect(i, screen));
              Fill(ir, i == dd->value() ? Color{0.78f, 0.86f, 1, 1} : Color::White());
              TextDraw item = itemStyle;
              item.text = dd->options[static_cast<size_t>(i)].text;
              item.box = {ir.x + 8 * s, ir.y, 0, ir.height};
              Text(std::move(item));
            }
          }
          ++f_.counts.uiImages;
        } else if (auto* ut = dynamic_cast<const UiText*>(comp.get())) {
          if (!ut->enabled || ut->text.empty()) continue;
          Rect rc = ToWindow(box_, ut->ScreenRect(screen));
          TextDraw run;
          run.text = ut->text;
          run.richText = ut->richText;
          run.color = ut->color;
          run.size = static_cast<float>(ut->fontSize);
          run.pixelsPerPoint = s;
          run.font = ut->font;
          run.style = ut->fontStyle;
          run.lineSpacing = ut->lineSpacing;
          // A wrap width of 0 stands for text that does not wrap.
          run.wrapWidth = ut->wordWrap ? rc.width : 0;
          run.fitWidth = rc.width;  // what does not wrap still stays in its box
          const float ax = AnchorX(ut->alignment), ay = AnchorY(ut->alignment);
          run.alignment = ax == 0 ? TextAlignment::Left : ax == 1 ? TextAlignment::Right : TextAlignment::Center;
          run.box = rc;
          run.anchor = {ax, ay};
          Text(std::move(run));
          ++f_.counts.uiTexts;
        }
      }
    }
  }

  // --- the GUI pass's draw list ---------------------------------------------------------
  void Gui() {
    const GuiDrawList& list = engine_.gui().drawList();
    const float s = box_.scale;
    for (size_t index : list.PaintOrder()) {
      const GuiDrawCommand& cmd = list.commands[index];
      if (!cmd.visible()) continue;
      const Rect rc = box_.GuiToWindow(cmd.rect);
      // Each command brings its own clip, so one item is recorded per command even when the area
      // has not changed.
      Clip(box_.GuiToWindow(cmd.clip));
      // Disabled controls are drawn at half opacity; the factor reaches background, picture and
      // text alike.
      const float fade = cmd.enabled ? 1.0f : 0.5f;
      ++f_.counts.guiCommands;
      if (!cmd.background.empty()) {
        Look look;
        if (BuiltInLook(cmd.background, look)) {
          Color fl = look.fill * cmd.backgroundTint, e = look.edge * cmd.backgroundTint;
          fl.a *= fade;
          e.a *= fade;
          // The whole rectangle is painted in the edge colour and the inner fill then covers all
          // but a border. The border is at least one pixel, so it survives when the window is
          // scaled down.
          Fill(rc, e);
          const float b = std::max(1.0f, s);
          Fill({rc.x + b, rc.y + b, rc.width - 2 * b, rc.height - 2 * b}, fl);
        } else {
          Color t = cmd.backgroundTint;
          t.a *= fade;
          Rectangle(f_.TextureId(cmd.background), {rc.width, rc.height}, rc, {0, 0, 1, 1}, t);
        }
      }
      const Rect inner{rc.x + cmd.padding.left * s, rc.y + cmd.padding.top * s,
                       rc.width - (cmd.padding.left + cmd.padding.right) * s,
                       rc.height - (cmd.padding.top + cmd.padding.bottom) * s};
      if (!cmd.texture.empty()) {
        // A texture command fills its rectangle by its own scale mode, while a picture inside
        // another control is fitted within the padding.
        const bool whole = cmd.kind == GuiCommandKind::Texture;
        Rect area = whole ? rc : inner;
        ScaleMode mode = whole ? cmd.scaleMode : ScaleMode::ScaleToFit;
        const float aspect = assets_.Aspect(cmd.texture);
        Rect dst = area, uv{0, 0, 1, 1};
        const float areaAspect = area.width / std::max(area.height, 1e-6f);
        // Fitting shrinks the target rectangle and cropping shrinks the part of the texture; any
        // other mode keeps both whole and so stretches.
        if (mode == ScaleMode::ScaleToFit) {
          float w = area.width, h = area.height;
          if (areaAspect > aspect)
            w = h * aspect;
          else
            h = w / std::max(aspect, 1e-6f);
          dst = {area.x + (area.width - w) * 0.5f, area.y + (area.height - h) * 0.5f, w, h};
        } else if (mode == ScaleMode::ScaleAndCrop) {
          if (areaAspect > aspect) {
            // With an area twice as wide as high and a square picture, v = 1 / 2 = 0.5, and the
            // middle half of its height is shown.
            const float v = aspect / areaAspect;
            uv = {0, (1 - v) * 0.5f, 1, v};
          } else {
            const float u = areaAspect / std::max(aspect, 1e-6f);
            uv = {(1 - u) * 0.5f, 0, u, 1};
          }
        }
        Color t = cmd.tint;
        t.a *= fade;
        // Dividing by the shown part gives the size of the whole texture, so a 200x100 area
        // cropped to v = 0.5 asks for 200x200.
        Rectangle(f_.TextureId(cmd.texture), {dst.width / uv.width, dst.height / uv.height}, dst, uv, t);
      }
      std::string shown = cmd.text;
      // The caret is added to a copy, so the command's own text does not change.
      if (cmd.kind == GuiCommandKind::TextField && cmd.state == GuiControlState::Focused) shown += "|";
      if (!shown.empty()) {
        TextDraw run;
        run.text = std::move(shown);
        // Markup stays off in text fields, so typed tags appear as typed characters.
        run.richText = cmd.richText && cmd.kind != GuiCommandKind::TextField;
        run.color = cmd.textColor;
        run.color.a *= fade;
        run.size = static_cast<float>(cmd.fontSize);
        run.pixelsPerPoint = cmd.fontScale * s;
        run.font = cmd.font.empty() ? "DejaVuSans" : cmd.font;
        run.style = cmd.fontStyle;
        run.wrapWidth = cmd.wordWrap ? std::max(1.0f, inner.width) : 0;
        const float ax = AnchorX(cmd.alignment), ay = AnchorY(cmd.alignment);
        run.alignment = ax == 0 ? TextAlignment::Left : ax == 1 ? TextAlignment::Right : TextAlignment::Center;
        run.box = inner;
        run.anchor = {ax, ay};
        Text(std::move(run));
      }
    }
    // Leaves the list with the game's full screen as the clip instead of the last command's area.
    Clip(box_.content());
  }

  Engine& engine_;
  const Viewport& box_;
  RenderAssets& assets_;
  RenderFrame& f_;
  Rect clip_;
  Rect clipNow_;  // the last clip given
  int base_ = 0;
  std::vector<Item> items_;
  std::vector<GameObject*> order_;
  std::vector<Vec3> sp_;
  // One flag per entry of sp_, telling whether that vertex lies within the camera's depth range.
  std::vector<char> ok_;
  // The triangles of the current bucket; the split pieces are written to the second list and then
  // swapped in.
  std::vector<MeshTri> tris_, pieces_;
  std::vector<LightRef> lights_;
  Color ambient_ = Color::White();
};

}  // namespace

// The builder is a temporary that lives for this one call, so the frame keeps no reference to the
// engine, assets or builder. An existing frame can be passed in again, since its old contents are
// cleared first.
void BuildRenderFrame(Engine& engine, const Viewport& viewport, RenderAssets& assets, RenderFrame& frame) {
  FrameBuilder(engine, viewport, assets, frame).Build();
}

}  // namespace eng
