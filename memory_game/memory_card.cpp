/*
 * A card is filled by SetMemorycard when it is dealt and turned by Show when it is clicked. Show
 * plays the flip and the sound, then passes the card to the Logic that Start found on the main
 * camera. PlayFlip and PictureMaterial stand apart so that the end routine can turn and dim cards
 * without having them judged.
 */
#include "memory_game/memory_card.hpp"

#include "platform/engine/animation.hpp"
#include "platform/engine/audio.hpp"
#include "platform/engine/camera.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/render_components.hpp"
#include "memory_game/logic.hpp"

namespace slots {

namespace {
// The game is laid out for a 600 x 1024 portrait screen.
constexpr float kMemoryAspect = 75.0f / 128.0f;
}  // namespace

void MemoryCard::Start() {
  if (eng::Camera* main = engine().mainCamera()) logic = main->gameObject().GetComponent<Logic>();
  if (eng::GameObject* cam = Find("Main Camera"))
    if (auto* c = cam->GetComponent<eng::Camera>()) c->SetAspect(kMemoryAspect);
}

eng::Material* MemoryCard::PictureMaterial() {
  auto* r = gameObject().GetComponent<eng::MeshRenderer>();
  if (!r) r = gameObject().GetComponentInChildren<eng::MeshRenderer>(true);
  if (!r) return nullptr;
  // Makes index 1 exist on a renderer with fewer materials. The returned pointer points into this
  // vector, so use it at once: a later resize can leave it dangling.
  if (r->materials.size() < 2) r->materials.resize(2);
  return &r->materials[1];
}

void MemoryCard::SetMemorycard(const eng::Texture& t, int32_t number, int32_t value) {
  if (eng::Material* m = PictureMaterial()) m->mainTexture = t;
  cardValue = value;
  cardnumber = number;
}

void MemoryCard::PlayFlip() {
  if (auto* a = gameObject().GetComponentInChildren<eng::Animation>(true)) a->Play("Flip_show");
}

void MemoryCard::Show() {
  if (selected) return;
  // Set before the card is judged, so a second click cannot take another turn slot and the end
  // routine skips this card.
  selected = true;
  PlayFlip();
  if (auto* s = gameObject().GetComponentInChildren<eng::AudioSource>(true)) s->Play();
  if (Logic* l = logic.get()) l->CheckCards(*this);
}

}  // namespace slots
