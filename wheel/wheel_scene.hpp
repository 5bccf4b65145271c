#pragma once
// The wheel of fortune's scene "demo": its file and what must be known
// before the file can load (the wheel's behaviours, the 2D physics).
namespace eng {
class Engine;
}

namespace Rondavix {

inline constexpr const char* kWheelSceneName = "demo";
inline constexpr const char* kWheelSceneFile = "scenes/demo.json";

// Idempotent: the scene-file types of the wheel and of 2D physics, and a
// 2D physics world among the engine's services.
void RegisterWheelScene(eng::Engine& engine);

}  // namespace Rondavix
