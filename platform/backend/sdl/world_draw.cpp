// The world through each camera: sprites, labels, lines, meshes, particles.
#include <algorithm>
#include <cmath>

#include "platform/backend/sdl/painter.hpp"
#include "platform/engine/camera.hpp"
#include "platform/engine/render_components.hpp"

namespace eng::sdl {
namespace {

// Tags each item with its concrete renderer type. DrawCamera's switch static_casts on the strength
// of it, so a tag must match the component it was added with.
enum class Kind { Sprite, Label, Line, Mesh, Particles };

// One drawable queued for a single camera pass. The component pointer is borrowed and used only
// until that pass ends.
struct Item {
  Kind kind;
  const Component* c;
  int layer;
  int order;
  float depth = 0;
  size_t seq = 0;
};

template <typename T>
bool Shown(const T& c) {
  return c.enabled && c.alive();
}

// A quarter turn: (1, 0) becomes (0, 1), which points down in window pixels.
Vec2 Perp(Vec2 d) { return {-d.y, d.x}; }
// Returns zero for a vector too short to have a direction. DrawLine relies on that to detect a
// full reversal.
Vec2 Norm(Vec2 d) {
  float l = d.Length();
  return l > 1e-6f ? d / l : Vec2{0, 0};
}
float Dot2(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
Vec2 XY(Vec3 v) { return {v.x, v.y}; }

}  // namespace

// Returns window pixels in x and y, while z keeps the value from WorldToScreenPoint for Visible
// and for depth sorting.
Vec3 Painter::Project(const Camera& cam, Vec3 world) const {
  Vec3 s = cam.WorldToScreenPoint(world);
  Vec2 w = box.ScreenToWindow({s.x, s.y});
  return {w.x, w.y, s.z};
}

// Behind a perspective camera's near plane, or behind an orthographic one,
// nothing shows; beyond the far plane neither.
bool Painter::Visible(const Camera& cam, float z) const {
  // The self-comparison is false only for NaN, which the range tests below would not reliably
  // catch.
  if (!(z == z) || z > cam.farClipPlane) return false;
  return cam.orthographic ? z >= 0 : z >= cam.nearClipPlane;
}

// An unlisted layer gets the index just past the last one, so it sorts in front of every known
// layer: with three layers it becomes 3.
int Painter::LayerIndex(const std::string& layer) const {
  auto it = std::find(layers.begin(), layers.end(), layer);
  return it == layers.end() ? static_cast<int>(layers.size()) : static_cast<int>(it - layers.begin());
}

Rect Painter::ViewRect(const Camera& cam) const {
  const Rect pr = cam.pixelRect();  // logical, bottom-left origin
  const Vec2 tl = box.ScreenToWindow({pr.x, pr.yMax()});
  return {tl.x, tl.y, pr.width * box.scale, pr.height * box.scale};
}

void Painter::DrawCameras() {
  std::vector<Camera*> cams;
  for (Camera* c : engine.cameras())
    if (c && c->alive() && c->enabled && c->gameObject().activeInHierarchy()) cams.push_back(c);
  // Lower depths draw first and end up underneath. The stable sort keeps cameras of equal depth in
  // the engine's order.
  std::stable_sort(cams.begin(), cams.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
  // A camera whose whole view a later camera clears draws nothing that shows.
  const Rect content = box.content();
  auto inside = [](Rect a, Rect b) { return a.x >= b.x && a.y >= b.y && a.xMax() <= b.xMax() && a.yMax() <= b.yMax(); };
  for (size_t i = 0; i < cams.size(); ++i) {
    // Both views are cut to the visible content first, so parts outside it cannot keep a camera
    // alive. A single later clearing camera must cover the whole view: two that each cover half do
    // not hide it.
    const Rect view = ViewRect(*cams[i]).Intersect(content);
    bool hidden = false;
    for (size_t j = i + 1; j < cams.size() && !hidden; ++j)
      hidden = cams[j]->clearColor && inside(view, ViewRect(*cams[j]).Intersect(content));
    if (!hidden) DrawCamera(*cams[i]);
  }
}

void Painter::DrawCamera(const Camera& cam) {
  ++stats.cameras;
  const Rect view = ViewRect(cam);
  Clip(view);
  if (cam.clearColor) {
    // Blending is switched off so the background replaces what earlier cameras drew. It must be
    // restored afterwards, because the drawing that follows expects blending.
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
    Color bg = cam.backgroundColor;
    bg.a = 1;
    Fill(view.Intersect(box.content()), bg);
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
  }

  // Every visible renderer, then one sort: layer, order, farther first.
  std::vector<Item> items;
  // Counts items as they are added. As the final tie-breaker it gives equal items a fixed order,
  // which std::sort alone does not promise, so overlapping items do not swap between frames.
  size_t seq = 0;
  auto add = [&](Kind k, const Component& c, const std::string& layer, int order) {
    items.push_back({k, &c, LayerIndex(layer), order, cam.SortDistance(c.transform().position()), seq++});
  };
  for (GameObject* go : engine.AllObjects()) {
    if (!go->alive() || !go->activeInHierarchy() || !cam.Sees(*go)) continue;
    for (const auto& comp : go->components()) {
      const Component* c = comp.get();
      if (!c->alive()) continue;
      if (auto* s = dynamic_cast<const SpriteRenderer*>(c)) {
        if (Shown(*s) && s->sprite.valid()) add(Kind::Sprite, *s, s->sortingLayer, s->sortingOrder);
      } else if (auto* t = dynamic_cast<const TextLabel*>(c)) {
        if (Shown(*t) && !t->text.empty()) add(Kind::Label, *t, t->sortingLayer, t->sortingOrder);
      } else if (auto* l = dynamic_cast<const LineRenderer*>(c)) {
        if (Shown(*l) && l->positions.size() >= 2) add(Kind::Line, *l, l->sortingLayer, l->sortingOrder);
      } else if (auto* m = dynamic_cast<const MeshRenderer*>(c)) {
        if (Shown(*m)) {
          add(Kind::Mesh, *m, m->sortingLayer, m->sortingOrder);
          // Overrides the depth that add took from the object's position. A mesh's vertices may
          // lie far from its origin, so the centre of its bounds sorts better.
          items.back().depth = cam.SortDistance(m->bounds().center);
        }
      } else if (auto* p = dynamic_cast<const ParticleSystem*>(c)) {
        if (Shown(*p) && p->particleCount() > 0) add(Kind::Particles, *p, p->sortingLayer, p->sortingOrder);
      }
    }
  }
  // Layer outranks order, and order outranks depth: layer 0 with order 5 still draws before layer
  // 1 with order 0. Greater distance comes first within the same layer and order.
  std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
    if (a.layer != b.layer) return a.layer < b.layer;
    if (a.order != b.order) return a.order < b.order;
    if (a.depth != b.depth) return a.depth > b.depth;
    return a.seq < b.seq;
  });
  for (const Item& it : items) {
    switch (it.kind) {
      case Kind::Sprite: DrawSprite(cam, *static_cast<const SpriteRenderer*>(it.c)); break;
      case Kind::Label: DrawLabel(cam, *static_cast<const TextLabel*>(it.c)); break;
      case Kind::Line: DrawLine(cam, *static_cast<const LineRenderer*>(it.c)); break;
      case Kind::Mesh: DrawMesh(cam, *static_cast<const MeshRenderer*>(it.c)); break;
      case Kind::Particles: DrawParticles(cam, *static_cast<const ParticleSystem*>(it.c)); break;
    }
  }
}

void Painter::DrawSprite(const Camera& cam, const SpriteRenderer& s) {
  const Color col = s.drawColor();
  if (col.a <= 0) return;
  std::vector<Vec3> wc = s.WorldCorners();  // BL, BR, TR, TL of the picture
  Vec3 p[4];
  for (int i = 0; i < 4; ++i) {
    p[i] = Project(cam, wc[static_cast<size_t>(i)]);
    // One corner out of range drops the whole sprite, as there is no clipping against the near or
    // far plane.
    if (!Visible(cam, p[i].z)) return;
  }
  // Off the screen: nothing to draw (the reels keep many symbols out of view).
  const float x0 = std::min({p[0].x, p[1].x, p[2].x, p[3].x}), x1 = std::max({p[0].x, p[1].x, p[2].x, p[3].x});
  const float y0 = std::min({p[0].y, p[1].y, p[2].y, p[3].y}), y1 = std::max({p[0].y, p[1].y, p[2].y, p[3].y});
  const Rect content = box.content();
  if (x1 < content.x || y1 < content.y || x0 > content.xMax() || y0 > content.yMax()) return;
  const Rect& uv = s.sprite.uv;
  // The texture must be large enough for the whole picture, not just the part shown. A sprite 100
  // pixels wide that uses a quarter of the width needs a 400-pixel texture. The absolute value
  // allows for negative uv sizes, and the floor keeps the division finite.
  const float uw = std::max(1e-3f, std::fabs(uv.width)), vh = std::max(1e-3f, std::fabs(uv.height));
  const float needW = (XY(p[1]) - XY(p[0])).Length() / uw, needH = (XY(p[3]) - XY(p[0])).Length() / vh;
  TextureRef tex = textures.Get(s.sprite.textureName(), needW, needH);
  // Sprite uv has its origin bottom-left; textures top-left.
  const float u0 = uv.x, u1 = uv.x + uv.width, vb = 1 - uv.y, vt = 1 - (uv.y + uv.height);
  // Reorders the corners to TL, TR, BR, BL so that each lines up with its entry in tc.
  const Vec2 corners[4] = {XY(p[3]), XY(p[2]), XY(p[1]), XY(p[0])};
  const Vec2 tc[4] = {{u0, vt}, {u1, vt}, {u1, vb}, {u0, vb}};
  Quad(tex.texture, corners, tc, col);
  ++stats.sprites;
}

void Painter::DrawLabel(const Camera& cam, const TextLabel& t) {
  if (!text.hasFont()) return;
  const Transform& tr = t.transform();
  const Vec3 pos = tr.position();
  const Vec3 p0 = Project(cam, pos);
  if (!Visible(cam, p0.z)) return;
  // One point of type is characterSize × 0.1 world units along the label's up axis.
  const Vec3 scale = tr.lossyScale();
  const float unit = t.characterSize * TextLabel::kWorldUnitsPerPoint * std::fabs(scale.y);
  // Projecting a step of one type point along the label's up axis yields both the text's scale and
  // its rotation. At 0.2 world units per point and 100 pixels per unit, the step is 20 pixels
  // long.
  const Vec3 p1 = Project(cam, pos + tr.up() * unit);
  const Vec2 up = XY(p1) - XY(p0);
  const float ppp = up.Length();
  // Rejects labels too small to read and also a NaN length, which would fail every comparison.
  if (!(ppp > 0.01f)) return;
  TextRequest req;
  req.text = t.text;
  req.richText = t.richText;
  req.color = t.color;
  req.size = static_cast<float>(t.effectiveFontSize());
  req.pixelsPerPoint = ppp;
  req.font = t.font;
  req.style = t.fontStyle;
  req.lineSpacing = t.lineSpacing;
  req.alignment = t.alignment;
  TextBlock b = text.Layout(req);
  if (b.empty()) return;
  // The anchor point of the block sits on the object's position.
  const float angle = std::atan2(up.x, -up.y) * kRad2Deg;
  // The corner is worked out for the unrotated block, and the rotation is then applied about the
  // anchor point. Angles under 0.01° are passed as exactly 0.
  const Vec2 tl{p0.x - AnchorX(t.anchor) * b.width, p0.y - AnchorY(t.anchor) * b.height};
  text.Draw(b, tl, std::fabs(angle) < 0.01f ? 0.0f : angle, {p0.x, p0.y});
  ++stats.texts;
}

void Painter::DrawLine(const Camera& cam, const LineRenderer& l) {
  std::vector<Vec3> world = l.WorldPositions();
  // Closing a loop repeats the first point at the end. Both copies are handled as line ends, so
  // the seam gets no mitred joint.
  if (l.loop && world.size() >= 3) world.push_back(world.front());
  // Screen points, skipping repeats, with the world length along the line.
  struct Pt {
    Vec2 p;
    float ppu;     // window pixels per world unit here
    float along;   // world distance from the start
  };
  std::vector<Pt> pts;
  const Vec3 right = cam.transform().right();
  float along = 0;
  for (size_t i = 0; i < world.size(); ++i) {
    Vec3 s = Project(cam, world[i]);
    // A single point out of range drops the whole line, since segments are not clipped.
    if (!Visible(cam, s.z)) return;
    // Distance is added before the skip test below, so a dropped point still counts and the
    // gradient stays true to the world length.
    if (i > 0) along += Distance(world[i], world[i - 1]);
    Vec2 sp = XY(s);
    // Points that coincide on screen would form a segment without a direction, leaving its normal
    // zero.
    if (!pts.empty() && (sp - pts.back().p).Length() < 0.01f) continue;
    // Measured separately at each point by stepping one world unit to the camera's right, so a
    // line running away under perspective gets thinner with distance.
    float ppu = (XY(Project(cam, world[i] + right)) - sp).Length();
    pts.push_back({sp, ppu, along});
  }
  if (pts.size() < 2) return;
  const float total = std::max(along, 1e-6f);
  const Color mat = l.material.color;
  geo.Clear();
  for (size_t i = 0; i < pts.size(); ++i) {
    const float f = pts[i].along / total;
    // Width is interpolated in world units, then scaled to pixels. From 0.1 to 0.3, the midpoint
    // is 0.2, which at 100 pixels per unit is 20 pixels wide.
    const float width = LerpUnclamped(l.startWidth, l.endWidth, f) * pts[i].ppu;
    Color c{LerpUnclamped(l.startColor.r, l.endColor.r, f), LerpUnclamped(l.startColor.g, l.endColor.g, f),
            LerpUnclamped(l.startColor.b, l.endColor.b, f), LerpUnclamped(l.startColor.a, l.endColor.a, f)};
    c = c * mat;
    Vec2 dIn = i > 0 ? Norm(pts[i].p - pts[i - 1].p) : Norm(pts[1].p - pts[0].p);
    Vec2 dOut = i + 1 < pts.size() ? Norm(pts[i + 1].p - pts[i].p) : dIn;
    Vec2 nIn = Perp(dIn), nOut = Perp(dOut);
    Vec2 miter = Norm(nIn + nOut);
    // When the line doubles back on itself, the two normals cancel and the miter is zero, so the
    // outgoing normal is used instead.
    if (miter.Length() < 0.5f) miter = nOut;
    // Mitred joints, limited so sharp turns do not spike.
    const float half = width * 0.5f / std::max(0.5f, Dot2(miter, nOut));
    const int base = static_cast<int>(geo.vertices.size());
    geo.vertices.push_back(Vertex(pts[i].p + miter * half, c));
    geo.vertices.push_back(Vertex(pts[i].p - miter * half, c));
    // Joins this point's pair of vertices to the previous pair with two triangles. The first point
    // has no predecessor and adds none.
    if (i > 0) geo.indices.insert(geo.indices.end(), {base - 2, base - 1, base + 1, base - 2, base + 1, base});
  }
  if (geo.Draw(r, nullptr)) ++stats.geometryCalls;
  ++stats.lines;
}

void Painter::DrawMesh(const Camera& cam, const MeshRenderer& m) {
  const auto* filter = m.gameObject().GetComponent<MeshFilter>();
  if (!filter || !filter->mesh) return;
  const Mesh& mesh = *filter->mesh;
  const Transform& tr = m.transform();
  const size_t n = mesh.vertices.size();
  std::vector<Vec3> sp(n);
  std::vector<char> ok(n);
  // Screen bounds are gathered from visible vertices only, since out-of-range projections could be
  // huge and would inflate the texture size chosen from them.
  float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
  for (size_t i = 0; i < n; ++i) {
    sp[i] = Project(cam, tr.TransformPoint(mesh.vertices[i]));
    ok[i] = Visible(cam, sp[i].z);
    if (ok[i]) {
      minX = std::min(minX, sp[i].x), maxX = std::max(maxX, sp[i].x);
      minY = std::min(minY, sp[i].y), maxY = std::max(maxY, sp[i].y);
    }
  }
  struct Tri {
    int a, b, c, sub;
    float depth;
  };
  std::vector<Tri> tris;
  for (int sub = 0; sub < mesh.subMeshCount(); ++sub) {
    const std::vector<int>& idx = mesh.GetTriangles(sub);
    for (size_t k = 0; k + 2 < idx.size(); k += 3) {
      const int a = idx[k], b = idx[k + 1], c = idx[k + 2];
      // Indices are checked before they are used on sp and ok, so a malformed triangle is skipped
      // instead of reading out of bounds.
      if (a < 0 || b < 0 || c < 0 || static_cast<size_t>(a) >= n || static_cast<size_t>(b) >= n || static_cast<size_t>(c) >= n)
        continue;
      const size_t ua = static_cast<size_t>(a), ub = static_cast<size_t>(b), uc = static_cast<size_t>(c);
      if (!ok[ua] || !ok[ub] || !ok[uc]) continue;
      // A triangle shows from the side on which it runs clockwise; in window
      // pixels (y down) that is a positive signed area.
      const Vec2 e1 = XY(sp[ub]) - XY(sp[ua]), e2 = XY(sp[uc]) - XY(sp[ua]);
      // With corners (0, 0), (10, 0) and (10, 10), the value is 100, clockwise on screen, so the
      // triangle is kept. Degenerate triangles give 0 and are dropped along with the back faces.
      if (e1.x * e2.y - e1.y * e2.x <= 0) continue;
      tris.push_back({a, b, c, sub, (sp[ua].z + sp[ub].z + sp[uc].z) / 3});
    }
  }
  if (tris.empty()) {
    ++stats.meshes;
    return;
  }
  // Painter's order: farthest triangles first.
  std::stable_sort(tris.begin(), tris.end(), [](const Tri& x, const Tri& y) { return x.depth > y.depth; });
  // The larger screen extent is requested for both dimensions because the uv layout may stretch
  // the texture in either direction.
  const float need = std::max(maxX - minX, maxY - minY);
  auto textureOf = [&](int sub) -> SDL_Texture* {
    if (sub < 0 || static_cast<size_t>(sub) >= m.materials.size()) return nullptr;
    const Material& mat = m.materials[static_cast<size_t>(sub)];
    return mat.mainTexture.valid() ? textures.Get(mat.mainTexture.name, need, need).texture : nullptr;
  };
  auto colorOf = [&](int sub) {
    return sub >= 0 && static_cast<size_t>(sub) < m.materials.size() ? m.materials[static_cast<size_t>(sub)].color
                                                                    : Color::White();
  };
  // Uv and colours count only when there is exactly one per vertex. Otherwise uv falls back to (0,
  // 0) and colour to white, which also keeps the lookups below in range.
  const bool hasUv = mesh.uv.size() == n, hasColor = mesh.colors.size() == n;
  geo.Clear();
  SDL_Texture* current = textureOf(tris.front().sub);
  int currentSub = tris.front().sub;
  for (const Tri& t : tris) {
    if (t.sub != currentSub) {
      SDL_Texture* next = textureOf(t.sub);
      // The batch is flushed only when the texture really changes. Submeshes that share one stay
      // in the same draw call, because material colours are already baked into the vertices. The
      // flush must use the old texture, before `current` is replaced.
      if (next != current) {
        if (geo.Draw(r, current)) ++stats.geometryCalls;
        geo.Clear();
        current = next;
      }
      currentSub = t.sub;
    }
    const Color mc = colorOf(t.sub);
    for (int v : {t.a, t.b, t.c}) {
      const size_t uv = static_cast<size_t>(v);
      const Color c = (hasColor ? mesh.colors[uv] : Color::White()) * mc;
      const Vec2 tc = hasUv ? Vec2{mesh.uv[uv].x, 1 - mesh.uv[uv].y} : Vec2{0, 0};
      // Each triangle gets its own three vertices, even where the mesh shares them. Submeshes may
      // tint a shared vertex differently, and indices have to restart after each flush.
      geo.indices.push_back(static_cast<int>(geo.vertices.size()));
      geo.vertices.push_back(Vertex(XY(sp[uv]), c, tc.x, tc.y));
    }
  }
  // The loop flushes only on a change of texture, so the last batch is still pending here.
  if (geo.Draw(r, current)) ++stats.geometryCalls;
  ++stats.meshes;
  stats.triangles += static_cast<int>(tris.size());
}

void Painter::DrawParticles(const Camera& cam, const ParticleSystem& ps) {
  const Transform& tr = ps.transform();
  const Vec3 scale = tr.lossyScale();
  // Particle size follows the larger of the x and y scales, ignoring sign, so a mirrored or
  // unevenly scaled system still draws squares.
  const float s = std::max({std::fabs(scale.x), std::fabs(scale.y), 1e-6f});
  const Vec3 right = cam.transform().right();
  geo.Clear();
  float biggest = 1;
  int drawn = 0;
  for (const ParticleSystem::Particle& pt : ps.particles()) {
    const Vec3 w = tr.TransformPoint(pt.position);
    const Vec3 c = Project(cam, w);
    if (!Visible(cam, c.z)) continue;
    // The size is measured along the camera's right axis, so particles always face the screen.
    // With size 0.5, scale 2 and 100 pixels per unit, the square is 100 pixels across and half is
    // 50.
    const float half = 0.5f * (XY(Project(cam, w + right * (pt.size * s))) - XY(c)).Length();
    // Skips particles no more than a tenth of a pixel wide, and any whose size came out as NaN.
    if (!(half > 0.05f)) continue;
    biggest = std::max(biggest, half * 2);
    const Color col = pt.color * ps.material.color;
    if (col.a <= 0) continue;
    geo.Quad(Vertex({c.x - half, c.y - half}, col, 0, 0), Vertex({c.x + half, c.y - half}, col, 1, 0),
             Vertex({c.x + half, c.y + half}, col, 1, 1), Vertex({c.x - half, c.y + half}, col, 0, 1));
    ++drawn;
  }
  // The texture is fetched after the loop because one picture serves the whole batch and must suit
  // the largest particle. Its starting value of 1 keeps the request valid when none qualified.
  SDL_Texture* tex = ps.material.mainTexture.valid() ? textures.Get(ps.material.mainTexture.name, biggest, biggest).texture
                                                     : textures.Dot().texture;
  if (geo.Draw(r, tex)) ++stats.geometryCalls;
  stats.particles += drawn;
}

}  // namespace eng::sdl
