#include "memory_game/click_controller.hpp"

#include "platform/engine/camera.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/input.hpp"
#include "platform/engine/physics.hpp"
#include "memory_game/memory_card.hpp"

namespace slots {

void ClickController::Start() {
  // A phone's touches press like the pointer, as they do in the slot.
  input().simulateMouseWithTouches = true;
}

void ClickController::Update() {
  if (!input().GetMouseButtonDown(0)) return;
  eng::Camera* cam = engine().mainCamera();
  if (!cam) return;
  eng::RaycastHit hit;
  if (!engine().Raycast(cam->ScreenPointToRay(input().mousePosition()), hit, kReach)) return;
  if (!hit.gameObject) return;
  if (auto* card = hit.gameObject->GetComponent<MemoryCard>()) card->Show();
}

}  // namespace slots
