#pragma once
// The services' behaviours as scene-file component types ("Consent", "GDPR").
namespace slots {

inline constexpr const char* kGdprSceneFile = "scenes/gdpr.json";

// Idempotent; call before a scene file that names them is read.
void RegisterServiceComponentTypes();

}  // namespace slots
