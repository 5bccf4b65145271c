#include "memory_game/memory_card_mesh.hpp"

#include "platform/engine/engine.hpp"
#include "platform/engine/render_components.hpp"

namespace slots {

std::shared_ptr<eng::Mesh> MemoryCardMesh::Build(eng::Vec2 size) {
  auto mesh = std::make_shared<eng::Mesh>();
  mesh->name = "memory_card";
  const float w = size.x * 0.5f, l = size.y * 0.5f;
  // Back: seen from above. Picture: seen from below, its uv mirrored across
  // so that it reads the right way round once the card has turned over.
  mesh->vertices = {{-w, 0, -l}, {w, 0, -l}, {w, 0, l}, {-w, 0, l},
                    {-w, 0, -l}, {w, 0, -l}, {w, 0, l}, {-w, 0, l}};
  mesh->uv = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {1, 0}, {0, 0}, {0, 1}, {1, 1}};
  mesh->SetSubMeshCount(2);
  mesh->SetTriangles({0, 2, 1, 0, 3, 2}, 0);
  mesh->SetTriangles({4, 5, 6, 4, 6, 7}, 1);
  mesh->RecalculateBounds();
  return mesh;
}

void MemoryCardMesh::Awake() {
  auto* filter = gameObject().GetComponent<eng::MeshFilter>();
  if (!filter) filter = &gameObject().AddComponent<eng::MeshFilter>();
  if (!filter->mesh) filter->mesh = Build(size);
}

}  // namespace slots
