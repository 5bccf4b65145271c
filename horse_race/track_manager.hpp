#pragma once
// The track: its pieces (the children of its object) laid end to end from
// where the first one stands, each as wide as its picture.
#include "platform/engine/behaviour.hpp"

namespace slots {

class TrackManager : public eng::Behaviour {
 public:
  float trackWidth = 0;  // the summed width of the pieces, once laid out

  void Awake() override { LayOut(); }
  void LayOut();
};

}  // namespace slots
