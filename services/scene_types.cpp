// Field tables and type names of the services' behaviours in scene files.
#include "services/scene_types.hpp"

#include "platform/engine/fields.hpp"
#include "platform/engine/scene_file.hpp"
#include "services/consent.hpp"
#include "services/gdpr.hpp"

namespace eng {

// Binds the names used in scene files to members. The request state, reply fields and userData are
// left out, as Consent fills those itself at run time.
template <>
const FieldTable& FieldsOf<slots::Consent>() {
  using T = slots::Consent;
  static const auto t = Fields<T>()
                            .Add("URL", &T::URL)
                            .Add("TermsOfServicePanel", &T::TermsOfServicePanel)
                            .Add("ChangeText", &T::ChangeText);
  return t;
}

// The panels and mainText are references to scene objects, while notice and nextScene are plain
// strings. A new member that scenes should set must be added here.
template <>
const FieldTable& FieldsOf<slots::GDPR>() {
  using T = slots::GDPR;
  static const auto t = Fields<T>()
                            .Add("mainPanel", &T::mainPanel)
                            .Add("yesPanel", &T::yesPanel)
                            .Add("noPanel", &T::noPanel)
                            .Add("mainText", &T::mainText)
                            .Add("notice", &T::notice)
                            .Add("nextScene", &T::nextScene);
  return t;
}

}  // namespace eng

namespace slots {

void RegisterServiceComponentTypes() {
  // The initialiser of a static local runs once, even with concurrent first calls, so repeated
  // calls register nothing twice.
  static const bool once = [] {
    auto& types = eng::ComponentTypes::Global();
    types.Register<Consent>("Consent");
    types.Register<GDPR>("GDPR");
    return true;
  }();
  (void)once;
}

}  // namespace slots
