/*
 * Builds a card's mesh from its definition and moves the card along its flight. Rebuild fetches
 * the atlas rectangles, appends quads and corner fans to one sub-mesh per texture, then joins the
 * sub-meshes into one engine mesh with a material each. The corner order of a quad decides its
 * visible side: front pieces run clockwise as seen from -z, back pieces as seen from +z. Update
 * builds the card if that is still to be done, before it moves it, and the flight keeps its state
 * in the m_fly fields until the card lands.
 */
#include "cards/card.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_map>

#include "platform/engine/log.hpp"
#include "platform/engine/render_components.hpp"
#include "platform/engine/time.hpp"

namespace slots {

using eng::Color;
using eng::Vec2;
using eng::Vec3;

// The index equals the number of bits set, so Pattern 3 shows three pips: 8322 is 8192 + 128 + 2,
// bits 13, 7 and 1, the bottom, middle and top of the centre column.
const std::array<uint32_t, Card::kPatternCount> Card::patternBits = {
    0, 128, 8194, 8322, 20485, 20613, 20805, 20821, 21845, 23213, 121389,
};

const std::array<Vec2, Card::kPatternPositions> Card::patternPos = {{
    {0.25f, 0.1f}, {0.5f, 0.1f}, {0.75f, 0.1f},  {0.25f, 0.4f}, {0.5f, 0.3f},  {0.75f, 0.4f},
    {0.25f, 0.5f}, {0.5f, 0.5f}, {0.75f, 0.5f},  {0.25f, 0.6f}, {0.5f, 0.7f},  {0.75f, 0.6f},
    {0.25f, 0.9f}, {0.5f, 0.9f}, {0.75f, 0.9f},  {0.5f, 0.25f}, {0.5f, 0.75f},
}};

namespace {

// Half-sizes, since Square reaches this far to either side of its centre: a rank is 0.35 wide, a
// pip 0.5.
constexpr Vec2 kTextSize{0.175f, 0.175f};
constexpr Vec2 kPipSize{0.25f, 0.25f};
constexpr float kAceScale = 2.5f;
constexpr float kCornerSymbol = 0.125f;                            // the pip half-size × 0.5
constexpr float kCornerColumn = std::max(0.175f, 0.25f * 0.5f);    // the wider of text and corner symbol
constexpr float kFaceZ = -0.01f;

}  // namespace

// --- sub-meshes ------------------------------------------------------------------------

void Card::SubMesh::AddVertex(Vec3 v, Vec2 uv, Color color) {
  VertexList.push_back(v);
  TexCoords.push_back(uv);
  Colors.push_back(color);
}

void Card::SubMesh::AddTriangle(int a, int b, int c) {
  IndexList.push_back(a);
  IndexList.push_back(b);
  IndexList.push_back(c);
}

Card::SubMesh& Card::CardMesh::NewSubMesh(std::shared_ptr<eng::Material> mat) {
  MeshList.emplace_back();
  Materials.push_back(std::move(mat));
  return MeshList.back();
}

// This and the two methods after it join in MeshList order, which the index offsets in Rebuild
// rely on.
std::vector<Vec3> Card::CardMesh::GetCombinedVertices() const {
  std::vector<Vec3> out;
  for (const SubMesh& m : MeshList) out.insert(out.end(), m.VertexList.begin(), m.VertexList.end());
  return out;
}

std::vector<Vec2> Card::CardMesh::GetCombinedTexCoords() const {
  std::vector<Vec2> out;
  for (const SubMesh& m : MeshList) out.insert(out.end(), m.TexCoords.begin(), m.TexCoords.end());
  return out;
}

std::vector<Color> Card::CardMesh::GetCombinedColors() const {
  std::vector<Color> out;
  for (const SubMesh& m : MeshList) out.insert(out.end(), m.Colors.begin(), m.Colors.end());
  return out;
}

// --- quads --------------------------------------------------------------------------------

Vec2 Card::UV(const CardShape& shape, float tu, float tv) {
  tu = std::clamp(tu, 0.0f, 1.0f);
  tv = std::clamp(tv, 0.0f, 1.0f);
  return {shape.Min.x + (shape.Max.x - shape.Min.x) * tu, shape.Min.y + (shape.Max.y - shape.Min.y) * tv};
}

Color Card::GetSymbolColor(const std::string& symbol) {
  if (symbol == "Heart" || symbol == "Diamond") return {1, 0, 0, 1};
  return {0, 0, 0, 1};
}

void Card::Square(SubMesh& data, const CardShape& shape, Vec3 pos, Vec2 size, Color color) {
  const int c = data.VertexCount();
  data.AddVertex(pos + Vec3{-size.x, size.y, 0}, shape.UV0(), color);
  data.AddVertex(pos + Vec3{size.x, size.y, 0}, shape.UV1(), color);
  data.AddVertex(pos + Vec3{size.x, -size.y, 0}, shape.UV2(), color);
  data.AddVertex(pos + Vec3{-size.x, -size.y, 0}, shape.UV3(), color);
  data.AddTriangle(c, c + 1, c + 2);
  data.AddTriangle(c, c + 2, c + 3);
}

// The flips change only which texture corner a vertex gets, so the winding and the visible side
// stay. Both together turn the picture by half a turn: v0 gets the bottom right corner.
void Card::Square4(SubMesh& data, const CardShape& shape, Vec3 v0, Vec3 v1, Vec3 v2, Vec3 v3, Color color, bool vflip,
                   bool hflip) {
  const int c = data.VertexCount();
  Vec2 uv[4] = {shape.UV0(), shape.UV1(), shape.UV2(), shape.UV3()};
  if (vflip && hflip) {
    uv[0] = shape.UV2(), uv[1] = shape.UV3(), uv[2] = shape.UV0(), uv[3] = shape.UV1();
  } else if (hflip) {
    uv[0] = shape.UV1(), uv[1] = shape.UV0(), uv[2] = shape.UV3(), uv[3] = shape.UV2();
  } else if (vflip) {
    uv[0] = shape.UV3(), uv[1] = shape.UV2(), uv[2] = shape.UV1(), uv[3] = shape.UV0();
  }
  data.AddVertex(v0, uv[0], color);
  data.AddVertex(v1, uv[1], color);
  data.AddVertex(v2, uv[2], color);
  data.AddVertex(v3, uv[3], color);
  data.AddTriangle(c, c + 1, c + 2);
  data.AddTriangle(c, c + 2, c + 3);
}

// A fan around v4, which lies on the side between v3 and v0. The extra vertex lets the back's side
// strips meet the point where the two halves of the back picture join.
void Card::Square5(SubMesh& data, const CardShape& shape, Vec3 v0, Vec3 v1, Vec3 v2, Vec3 v3, Vec3 v4, Color color,
                   bool flip) {
  const int c = data.VertexCount();
  if (flip) {
    data.AddVertex(v0, shape.UV0(), color);
    data.AddVertex(v1, shape.UV1(), color);
    data.AddVertex(v2, shape.UV2(), color);
    data.AddVertex(v3, shape.UV3(), color);
  } else {
    data.AddVertex(v0, shape.UV3(), color);
    data.AddVertex(v1, shape.UV2(), color);
    data.AddVertex(v2, shape.UV1(), color);
    data.AddVertex(v3, shape.UV0(), color);
  }
  data.AddVertex(v4, {shape.Min.x, (shape.Min.y + shape.Max.y) / 2}, color);
  data.AddTriangle(c + 4, c, c + 1);
  data.AddTriangle(c + 4, c + 1, c + 2);
  data.AddTriangle(c + 4, c + 2, c + 3);
}

void Card::BuildCorner3(SubMesh& data, const CardShape& shape, Vec3 v0, Vec3 v1, Vec3 v2, int smooth) {
  const Color white = Color::White();
  const int c = data.VertexCount();
  const int s = std::max(0, smooth);
  data.AddVertex(v0, UV(shape, 0, 1), white);
  data.AddVertex(v1, UV(shape, 0, 1), white);
  data.AddVertex(v2, UV(shape, 1, 0), white);
  for (int i = 0; i <= s; ++i) {
    if (i < s) {
      // The quarter turn is cut into s + 1 equal angles; the inner points for s = 2 lie at 30 and
      // 60 degrees. v1 and v2 may lie at different distances from v0, which gives an elliptic
      // corner.
      const float a = (std::numbers::pi_v<float> / 2) / static_cast<float>(s + 1) * static_cast<float>(i + 1);
      const float sa = std::sin(a), ca = std::cos(a);
      data.AddVertex(v0 + (v2 - v0) * sa + (v1 - v0) * ca, UV(shape, sa, ca), white);
    }
    // v0, v1 and v2 are c, c + 1 and c + 2, and the arc points start at c + 3. For s = 2 the
    // triangles therefore span the offsets 1-3, 3-4 and 4-2; for s = 0 there is just 1-2.
    const int p = i == 0 ? c + 1 : c + i + 2;
    const int q = i < s ? c + i + 3 : c + 2;
    data.AddTriangle(c, p, q);
  }
}

// --- building --------------------------------------------------------------------------

bool Card::IsValid() const {
  const CardStock* stock = Stock();
  return Definition && Atlas() && stock && stock->HasMaterial();
}

void Card::TryBuild() {
  if (m_built) return;
  Rebuild();
  // Set even if Rebuild gave up, so a bad definition is logged once and not every frame. Later
  // changes need a direct call of Rebuild.
  m_built = true;
}

void Card::Rebuild() {
  // 1-2. A card without a definition, atlas, stock or material builds nothing.
  if (!IsValid()) {
    log().Error("The card definition is not valid.");
    return;
  }
  const CardDef& def = *Definition;
  const CardAtlas& atlas = *Atlas();
  CardStock& stock = *Stock();
  // May change the shared stock, so it has to run before Size and Smooth are read below.
  stock.Validate();

  // 3. One sub-mesh per texture, in the order textures are first met.
  CardMesh mesh;
  std::unordered_map<std::string, SubMesh*> byTexture;
  auto getMesh = [&](const CardShape& shape) -> SubMesh& {
    if (auto it = byTexture.find(shape.Image.name); it != byTexture.end()) return *it->second;
    std::shared_ptr<eng::Material> mat;
    if (LastMat && LastMat->mainTexture.name == shape.Image.name && LastMat->shader == stock.DefaultMaterial.shader) {
      mat = LastMat;
    } else {
      mat = std::make_shared<eng::Material>(stock.DefaultMaterial);
      mat->mainTexture = shape.Image;
      LastMat = mat;
    }
    SubMesh& made = mesh.NewSubMesh(std::move(mat));
    byTexture[shape.Image.name] = &made;
    return made;
  };

  // 4. The paper.
  const CardShape* paper = atlas.FindById(stock.Paper);
  if (!paper) {
    log().Error("Paper does not exist in atlas = " + atlas.gameObject().name + "::" + stock.Paper);
    return;
  }
  SubMesh& paperMesh = getMesh(*paper);

  const Color white = Color::White();
  // The h values reach the card's edge, the i values the inner face. A stock of 2 by 3 with a
  // border of 0.2 gives hx 1, hy 1.5, ix 0.8 and iy 1.3.
  const float hx = stock.Size.x * 0.5f, hy = stock.Size.y * 0.5f;
  const float ix = hx - stock.Border.x, iy = hy - stock.Border.y;
  const Vec3 NW{-ix, iy, 0}, NE{ix, iy, 0}, SE{ix, -iy, 0}, SW{-ix, -iy, 0};
  const Vec3 MW{-ix, 0, 0}, ME{ix, 0, 0};
  const Vec3 N1{-ix, hy, 0}, N2{ix, hy, 0}, E1{hx, iy, 0}, E2{hx, -iy, 0};
  const Vec3 S1{ix, -hy, 0}, S2{-ix, -hy, 0}, W1{-hx, -iy, 0}, W2{-hx, iy, 0};

  // 5. Paper front.
  if (stock.Smooth < 1) {
    Square4(paperMesh, *paper, {-hx, hy, 0}, {hx, hy, 0}, {hx, -hy, 0}, {-hx, -hy, 0}, white, false, false);
  } else {
    // The middle, four strips and four corners each add their own vertices: with Smooth 2 that
    // makes 5 * 4 + 4 * 5 = 40.
    Square4(paperMesh, *paper, NW, NE, SE, SW, white, false, false);
    Square4(paperMesh, *paper, N1, N2, NE, NW, white, false, false);
    Square4(paperMesh, *paper, NE, E1, E2, SE, white, false, false);
    Square4(paperMesh, *paper, SW, SE, S1, S2, white, false, false);
    Square4(paperMesh, *paper, W2, NW, SW, W1, white, false, false);
    BuildCorner3(paperMesh, *paper, NW, W2, N1, stock.Smooth);
    BuildCorner3(paperMesh, *paper, NE, N2, E1, stock.Smooth);
    BuildCorner3(paperMesh, *paper, SE, E2, S1, stock.Smooth);
    BuildCorner3(paperMesh, *paper, SW, S2, W1, stock.Smooth);
  }

  // 6. The suit symbol.
  const CardShape* symbol = atlas.FindById(def.Symbol);
  if (!symbol && !def.Symbol.empty()) log().Error("Symbol shape '" + def.Symbol + "' is not defined in atlas.");

  // 7. A picture, or else the pips.
  const CardShape* full = def.FullImage ? atlas.FindById(def.Image) : nullptr;
  // At most one of full and half is set. A picture missing from the atlas leaves both null, and
  // the card falls back to its pips.
  const CardShape* half = def.FullImage ? nullptr : atlas.FindById(def.Image);
  if (full) {
    Square4(getMesh(*full), *full, NW, NE, SE, SW, white, false, false);
  } else if (half) {
    const Vec3 w{0, 0, kFaceZ};
    SubMesh& m = getMesh(*half);
    Square4(m, *half, NW + w, NE + w, ME + w, MW + w, white, false, false);
    Square4(m, *half, MW + w, ME + w, SE + w, SW + w, white, true, true);
  } else if (def.Pattern != 0 && symbol) {
    if (def.Pattern < 1 || def.Pattern >= kPatternCount) {
      log().Error("Pattern value '" + std::to_string(def.Pattern) + "' is not valid.");
    } else {
      const uint32_t bits = patternBits[static_cast<size_t>(def.Pattern)];
      const Vec2 size = def.Pattern == 1 ? kPipSize * kAceScale : kPipSize;
      SubMesh& m = getMesh(*symbol);
      for (int i = 0; i < kPatternPositions; ++i) {
        if (!(bits & (1u << static_cast<unsigned>(i)))) continue;
        const Vec2 p = patternPos[static_cast<size_t>(i)];
        // patternPos counts y from the top, hence the minus. With ix 0.8 and iy 1.3, position 0
        // (0.25, 0.1) lands at x -0.4, y 1.04.
        Square(m, *symbol, {-ix + 2 * ix * p.x, iy - 2 * iy * p.y, kFaceZ}, size, white);
      }
    }
  }

  // 8. The rank in the top-left and bottom-right corners (the lower copy is not turned).
  const Color suit = GetSymbolColor(def.Symbol);
  // Centres the column between the card's edge and border plus column width: with hx 1 and a
  // border of 0.2, xL is 0.375 / 2 - 1 = -0.8125 and xR mirrors it.
  const float xL = (kCornerColumn + stock.Border.x) * 0.5f - hx;
  const float xR = hx - (kCornerColumn + stock.Border.x) * 0.5f;
  if (const CardShape* text = atlas.FindById(def.Text)) {
    SubMesh& m = getMesh(*text);
    Square(m, *text, {xL, hy - stock.Border.y, kFaceZ}, kTextSize, suit);
    Square(m, *text, {xR, stock.Border.y - hy, kFaceZ}, kTextSize, suit);
  } else if (!def.Text.empty()) {
    log().Error("Text shape '" + def.Text + "' is not defined in atlas.");
  }

  // 9. The suit under the upper rank and above the lower one.
  if (symbol) {
    const float b = kCornerSymbol;
    SubMesh& m = getMesh(*symbol);
    // 0.175 is the rank's half-height. With iy 1.3 the rank ends at 1.125, a gap of b / 3 follows
    // and the symbol's centre is at about 0.958.
    Square(m, *symbol, {xL, hy - stock.Border.y - 0.175f - b / 3 - b, kFaceZ}, {b, b}, suit);
    Square(m, *symbol, {xR, b + b / 3 + stock.Border.y - hy + 0.175f, kFaceZ}, {b, b}, suit);
  }

  // 10. The back: its picture in two halves, the border from the paper.
  if (const CardShape* back = stock.TwoSided ? atlas.FindById(stock.Back) : nullptr) {
    SubMesh& m = getMesh(*back);
    Square4(m, *back, NE, NW, MW, ME, white, false, false);
    Square4(m, *back, ME, MW, SW, SE, white, true, true);
    // The paper's coordinates go into the back's sub-mesh, so paper and back have to share one
    // texture, as PackAtlas makes them do.
    Square4(m, *paper, N2, N1, NW, NE, white, false, false);
    Square5(m, *paper, SE, E2, E1, NE, ME, white, false);
    Square4(m, *paper, SE, SW, S2, S1, white, false, false);
    Square5(m, *paper, NW, W2, W1, SW, MW, white, false);
    // The front's corners with v1 and v2 exchanged, which turns the winding over.
    BuildCorner3(m, *paper, NE, E1, N2, stock.Smooth);
    BuildCorner3(m, *paper, SE, S1, E2, stock.Smooth);
    BuildCorner3(m, *paper, SW, W1, S2, stock.Smooth);
    BuildCorner3(m, *paper, NW, N1, W2, stock.Smooth);
  }

  // 11. Into the object's mesh; later sub-meshes index past the earlier ones' vertices.
  eng::GameObject& go = gameObject();
  auto* renderer = go.GetComponent<eng::MeshRenderer>();
  if (!renderer) renderer = &go.AddComponent<eng::MeshRenderer>();
  auto* filter = go.GetComponent<eng::MeshFilter>();
  if (!filter) filter = &go.AddComponent<eng::MeshFilter>();
  auto out = std::make_shared<eng::Mesh>();
  out->name = "Card";
  out->vertices = mesh.GetCombinedVertices();
  out->uv = mesh.GetCombinedTexCoords();
  out->colors = mesh.GetCombinedColors();
  out->SetSubMeshCount(static_cast<int>(mesh.MeshList.size()));
  int offset = 0;
  for (size_t k = 0; k < mesh.MeshList.size(); ++k) {
    std::vector<int> indices = mesh.MeshList[k].IndexList;
    for (int& i : indices) i += offset;
    out->SetTriangles(std::move(indices), static_cast<int>(k));
    offset += mesh.MeshList[k].VertexCount();
  }
  out->RecalculateBounds();
  out->RecalculateNormals();
  filter->mesh = std::move(out);
  // A second build would otherwise add its materials after the old ones; material k belongs to
  // sub-mesh k.
  renderer->materials.clear();
  for (const auto& mat : mesh.Materials) renderer->materials.push_back(*mat);
}

// --- the flight ---------------------------------------------------------------------------

void Card::SetFlyTarget(Vec3 source, Vec3 target, float duration) {
  m_flying = true;
  m_flyTime = static_cast<float>(time().time);
  m_flyDuration = duration;
  m_flySource = source;
  m_flyTarget = target;
}

void Card::Update() {
  // Rebuild alone does not set m_built, so a card built by hand through it is built again here;
  // TryBuild avoids that.
  if (!m_built) {
    Rebuild();
    m_built = true;
  }
  AdvanceFlight();
}

void Card::AdvanceFlight() {
  if (!m_flying) return;
  const float e = static_cast<float>(time().time) - m_flyTime;
  eng::Transform& tr = transform();
  if (e < m_flyDuration) {
    const float u = std::clamp(e / m_flyDuration, 0.0f, 1.0f);
    Vec3 p = m_flySource + (m_flyTarget - m_flySource) * u;
    p.z += std::sin(u * 3.14f) * -2;  // rises towards the viewer on the way
    tr.SetPosition(p);
    // No turn for the first quarter of the way, then ever faster: at u = 0.625, r is 0.5 and the
    // angle -135 degrees; at u = 1 it is 0.
    const float r = std::clamp(u - 0.25f, 0.0f, 1.0f) / 0.75f;
    tr.SetRotation(eng::Quat::AngleAxis((1 - r * r) * -180.0f, {0, 1, 0}));
  } else {
    // Sets the exact end pose, which the steps above only come near. A duration of 0 gets here at
    // once.
    m_flying = false;
    tr.SetPosition(m_flyTarget);
    tr.SetRotation(eng::Quat::Identity());
  }
}

}  // namespace slots
