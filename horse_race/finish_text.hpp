#pragma once
// A finishing-text board a scene may carry: on its first frame it makes six
// rows from its text template under its own object, each row's label
// "Textfinis" reading a horse's place, suffix and name run together. Without
// a race controller in the scene it only logs "Prazna".
#include "platform/engine/behaviour.hpp"

namespace eng {
struct Template;
}

namespace slots {

class FinishText : public eng::Behaviour {
 public:
  const eng::Template* textTemplate = nullptr;  // a row: an object with a child label "Textfinis"

  void Start() override;
};

}  // namespace slots
