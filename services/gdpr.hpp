#pragma once
// The consent screen of the scene "GDPR": the notice about personalised
// advertising with a yes and a no control, the advertising vendor's
// privacy-policy link and a close control that moves on. Either answer is
// stored for good ("result_gdpr" 1; "result_gdpr_sdk" 1 for yes, 0 for no);
// the notice's panel then gives way to the yes or the no panel.
#include <string>

#include "platform/engine/behaviour.hpp"
#include "platform/engine/object.hpp"
#include "platform/engine/ui_components.hpp"

namespace slots {

inline constexpr const char* kGdprSceneName = "GDPR";

class GDPR : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> mainPanel;
  eng::Ref<eng::GameObject> yesPanel;
  eng::Ref<eng::GameObject> noPanel;
  eng::Ref<eng::UiText> mainText;
  // Scene data: the notice (empty: the deployment's notice) and the scene
  // the close control loads (the advertising start-up scene).
  std::string notice;
  std::string nextScene;

  void Start() override;
  void onYesClick();
  void onNoClick();
  void onPLClick();
  void onCloseClick();

  const eng::Operations* operations() const override;

 private:
  void Answer(bool yes);
};

}  // namespace slots
