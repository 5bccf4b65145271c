#pragma once
// A playing card built as one mesh from its definition: the paper with
// rounded corners, pips or court pictures, the rank and suit in two corners
// and, for a two-sided stock, the back. Also flies a dealt card from the
// deck to its place, turning it face up on the way.
//
// Card space: centred on the object, x right, y up, the face towards -z
// (the camera's side), the back towards +z. Triangles run clockwise as seen
// from the side they show on.
#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "cards/card_atlas.hpp"
#include "cards/card_deck.hpp"
#include "platform/engine/behaviour.hpp"
#include "platform/engine/math.hpp"
#include "platform/engine/sprite.hpp"

namespace slots {

class Card : public eng::Behaviour {
 public:
  // Geometry drawn with one material; indices are its own.
  struct SubMesh {
    std::vector<eng::Vec3> VertexList;
    std::vector<eng::Vec2> TexCoords;
    std::vector<eng::Color> Colors;
    std::vector<int> IndexList;

    int VertexCount() const { return static_cast<int>(VertexList.size()); }
    void AddVertex(eng::Vec3 v, eng::Vec2 uv, eng::Color color);
    void AddTriangle(int a, int b, int c);
  };

  // The sub-meshes of a card and one material each, at the same index.
  struct CardMesh {
    std::deque<SubMesh> MeshList;  // a deque: sub-meshes handed out stay put as more are added
    std::vector<std::shared_ptr<eng::Material>> Materials;

    SubMesh& NewSubMesh(std::shared_ptr<eng::Material> mat);
    std::vector<eng::Vec3> GetCombinedVertices() const;
    std::vector<eng::Vec2> GetCombinedTexCoords() const;
    std::vector<eng::Color> GetCombinedColors() const;
  };

  static constexpr int kPatternCount = 11;
  static constexpr int kPatternPositions = 17;
  // Pip layouts by Pattern: bit i set puts a pip at patternPos[i].
  static const std::array<uint32_t, kPatternCount> patternBits;
  // Pip positions in the inner face, x from left (0) to right (1), y from top (0) to bottom (1).
  static const std::array<eng::Vec2, kPatternPositions> patternPos;
  // The material made last: consecutive cards from one texture share it.
  static inline std::shared_ptr<eng::Material> LastMat;

  CardDefPtr Definition;
  bool m_built = false;
  bool m_flying = false;
  float m_flyTime = 0;
  float m_flyDuration = 0;
  eng::Vec3 m_flySource;
  eng::Vec3 m_flyTarget;

  CardAtlas* Atlas() const { return Definition ? Definition->Atlas.get() : nullptr; }
  CardStock* Stock() const { return Definition ? Definition->Stock.get() : nullptr; }

  // Builds the mesh now (a new one every call).
  void Rebuild();
  // Rebuild once.
  void TryBuild();
  bool IsValid() const;
  void SetFlyTarget(eng::Vec3 source, eng::Vec3 target, float duration);

  void Update() override;

  // --- the pieces a card is made of ------------------------------------------------
  static eng::Vec2 UV(const CardShape& shape, float tu, float tv);
  static eng::Color GetSymbolColor(const std::string& symbol);
  static void Square(SubMesh& data, const CardShape& shape, eng::Vec3 pos, eng::Vec2 size, eng::Color color);
  static void Square4(SubMesh& data, const CardShape& shape, eng::Vec3 v0, eng::Vec3 v1, eng::Vec3 v2, eng::Vec3 v3,
                      eng::Color color, bool vflip, bool hflip);
  static void Square5(SubMesh& data, const CardShape& shape, eng::Vec3 v0, eng::Vec3 v1, eng::Vec3 v2, eng::Vec3 v3,
                      eng::Vec3 v4, eng::Color color, bool flip);
  // A rounded corner around v0 from v1 to v2 in `smooth` steps.
  static void BuildCorner3(SubMesh& data, const CardShape& shape, eng::Vec3 v0, eng::Vec3 v1, eng::Vec3 v2, int smooth);

 private:
  void AdvanceFlight();
};

}  // namespace slots
