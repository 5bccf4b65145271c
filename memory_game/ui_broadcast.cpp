#include "memory_game/ui_broadcast.hpp"

#include <vector>

#include "platform/engine/behaviour.hpp"

namespace slots {

void BroadcastMessage(eng::GameObject& root, std::string_view message) {
  if (!root.activeInHierarchy()) return;
  // The tree as it stands now: what the message shows or hides is not walked again.
  std::vector<eng::Ref<eng::GameObject>> tree;
  std::vector<eng::GameObject*> stack{&root};
  while (!stack.empty()) {
    eng::GameObject* go = stack.back();
    stack.pop_back();
    tree.emplace_back(go);
    const auto& kids = go->transform().children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(&(*it)->gameObject());
  }
  for (const auto& ref : tree)
    if (eng::GameObject* go = ref.get(); go && go->activeInHierarchy()) go->SendMessage(message);
}

}  // namespace slots
