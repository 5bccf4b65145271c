#pragma once
// The consent gate: asks the maker's country server whether the player's
// country needs explicit consent, shows the terms panel when it does, and
// holds the advertisement service back until the question is settled.
//
// Settled for the run (`windowClosed`) by an earlier stored consent (no
// request), by a reply that needs no consent (consent recorded), by the
// player accepting the panel, or by a failed or unreadable reply: that one
// closes the gate for this run only, without consent and with nothing
// stored, so the question is asked again at the next launch. Once settled in
// a run it stays settled across later loads of the scene that hosts it.
#include <string>
#include <vector>

#include "platform/engine/behaviour.hpp"
#include "platform/engine/object.hpp"
#include "platform/engine/ui_components.hpp"
#include "services/state.hpp"

namespace slots {

class UserData;

inline constexpr const char* kRefusalText =
    "In order to play the game you must agree to this privacy policy and give an explicit and informed consent to "
    "the processing of your personal data in accordance with this privacy policy.";

class Consent : public eng::Behaviour {
 public:
  // Shared with the advertisement service.
  static inline bool AgreeBool = false;
  static inline bool windowClosed = false;

  std::string URL;  // empty: the deployment's country endpoint
  State state = State::None;
  std::vector<std::string> values;
  eng::Ref<eng::GameObject> TermsOfServicePanel;
  eng::Ref<eng::UiText> ChangeText;
  eng::Ref<UserData> userData;

  void Start() override;

  void Agree();
  void DisAgree();
  void PanelClose();
  bool GetValue() const { return AgreeBool; }
  eng::Routine SetEU();
  eng::Routine LoadWebSetings();

  // A fresh run (tests): nothing settled, no consent.
  static void ResetForRun() {
    AgreeBool = false;
    windowClosed = false;
  }

  const eng::Operations* operations() const override;

 private:
  bool PanelShown() const;
};

}  // namespace slots
