#pragma once
// An outline for a label in the world: copies of the object's TextLabel in
// the outline colour, offset around it (four sides, and the four corners with
// `diagonals`) and drawn just behind it. The copies are children of the label
// named "Outline", so they move, turn, scale and hide with it.
//
// They follow the label every frame in the component phase, after routines
// and Update, so a text changed by a count-up shows outlined in the same
// frame, and again in the GUI pass, the last step before drawing, so an
// animation that ticks after the outline cannot leave its own alpha on the
// copies. They follow text, font, size, anchor, alignment, style, spacing,
// layer and `enabled`. Colour markup is left out of the copies (they keep sizes and
// styles), and their alpha is the outline's times the label's, so a label
// fading out takes its outline with it. Disabled, the outline hides; removed,
// its copies go.
#include <vector>

#include "platform/engine/behaviour.hpp"
#include "platform/engine/render_components.hpp"

namespace eng {

class TextOutline final : public Behaviour {
 public:
  Color color = Color::Black();
  float width = 0.05f;        // offset of each copy, in the label's own units
  float depth = 0.01f;        // how far behind the label the copies sit
  bool diagonals = true;      // eight copies instead of four

  TextOutline() { SetTicking(true); }

  void OnEnable() override;
  void OnGUI() override { Refresh(); }
  void OnDisable() override;
  void OnDestroy() override;

  // Brings the copies in line with the label now (the engine does it every frame).
  void Refresh();
  // The copies as they stand (empty before the first refresh or without a label).
  std::vector<TextLabel*> copies() const;

  // The text a copy shows for `label`: colour markup removed, the rest kept.
  static std::string OutlineText(const TextLabel& label);

 protected:
  void Tick(float) override;

 private:
  std::vector<Ref<GameObject>> copies_;
  bool warned_ = false;
};

}  // namespace eng
