#pragma once
// The memory card's shape: a flat card lying on the table, its back facing
// up (sub-mesh 0, the renderer's first material) and its picture facing down
// (sub-mesh 1, the second material), so a half turn about its long axis
// shows the picture. Made when the card wakes, unless its MeshFilter has a mesh.
#include <memory>

#include "platform/engine/behaviour.hpp"
#include "platform/engine/sprite.hpp"

namespace slots {

class MemoryCardMesh : public eng::Behaviour {
 public:
  eng::Vec2 size{0.9f, 1.1f};  // across (x) and along (z), world units

  void Awake() override;
  static std::shared_ptr<eng::Mesh> Build(eng::Vec2 size);
};

}  // namespace slots
