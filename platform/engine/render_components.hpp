#pragma once
// World-space render components as data: what to draw, in which colour and
// order. Headless they only hold state (tests read it); the window backend
// draws them. Components ignore `enabled` themselves: the backend skips
// disabled renderers and objects inactive in the hierarchy.
//
// Draw order for the backend: sortingLayer (by the order the backend is
// given), then sortingOrder, then distance from the camera.
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/object.hpp"
#include "platform/engine/random.hpp"
#include "platform/engine/rich_text.hpp"
#include "platform/engine/sprite.hpp"
#include "platform/engine/text_anchor.hpp"

namespace eng {

class SpriteRenderer : public Component {
 public:
  Sprite sprite;
  Color color = Color::White();
  Material material;  // its colour multiplies `color`
  int sortingOrder = 0;
  std::string sortingLayer = "Default";
  bool flipX = false;
  bool flipY = false;
  bool enabled = true;
  // The scene's backdrop: in a window of another shape its edge rows (or
  // columns) are stretched over the bars beside the game's screen, so they
  // show the background going on instead of black.
  bool fillsLetterbox = false;

  // What is drawn: color × material colour.
  Color drawColor() const { return color * material.color; }
  // The sprite's four corners in world space (bottom-left, bottom-right,
  // top-right, top-left before any flip), from the object's transform.
  std::vector<Vec3> WorldCorners() const;
  // World axis-aligned box around the corners; zero-size at the object's
  // position when there is no sprite.
  Bounds bounds() const;
};

// A label in the world (bitmap-font or three-dimensional text). With
// `richText` the text's markup is parsed (see rich_text.hpp).
//
// Size estimate used by bounds(): a line is fontSize × characterSize × 0.1
// world units tall (fontSize 0 reads as kDefaultFontSize), a character is
// 0.6 of that wide, lines are lineSpacing apart. Good enough for layout and
// hit tests; the backend measures the real glyphs.
class TextLabel : public Component {
 public:
  static constexpr int kDefaultFontSize = 13;
  static constexpr float kWorldUnitsPerPoint = 0.1f;
  static constexpr float kCharWidthFactor = 0.6f;

  std::string text;
  std::string font = "DejaVuSans";
  int fontSize = 0;
  float characterSize = 1;
  Color color = Color::White();
  TextAnchor anchor = TextAnchor::UpperLeft;
  TextAlignment alignment = TextAlignment::Left;
  FontStyle fontStyle = FontStyle::Normal;
  float lineSpacing = 1;
  bool richText = true;
  // The label size its <size=N> markup was written for, as with a bitmap
  // font: a size N shows at N / markupSizeReference of the label's own size.
  // 0 reads markup sizes as points.
  float markupSizeReference = 0;
  // The width of the label's box in world units: a wider text is drawn
  // smaller to fit it (a long balance beside its coin). 0 = no limit.
  float maxWidth = 0;
  int sortingOrder = 0;
  std::string sortingLayer = "Default";
  bool enabled = true;

  int effectiveFontSize() const { return fontSize > 0 ? fontSize : kDefaultFontSize; }
  // The text in runs of one style, sizes in points (markup read as above).
  std::vector<TextRun> Runs() const;
  // The text as shown (markup removed when richText is on).
  std::string displayText() const;
  // Estimated extent in the label's own space, before the transform's scale.
  Vec2 EstimatedSize() const;
  // World box from the estimate, the anchor and the transform.
  Bounds bounds() const;
};

class LineRenderer : public Component {
 public:
  std::vector<Vec3> positions;
  float startWidth = 0.1f;
  float endWidth = 0.1f;
  Color startColor = Color::White();
  Color endColor = Color::White();
  Material material;
  bool useWorldSpace = true;
  bool loop = false;
  int sortingOrder = 0;
  std::string sortingLayer = "Default";
  bool enabled = true;

  int positionCount() const { return static_cast<int>(positions.size()); }
  void SetPositionCount(int n) { positions.resize(n > 0 ? static_cast<size_t>(n) : 0); }
  // Out-of-range indices are ignored / read as the origin.
  void SetPosition(int i, Vec3 p);
  Vec3 GetPosition(int i) const;
  void SetWidth(float start, float end) { startWidth = start; endWidth = end; }
  void SetColors(Color start, Color end) { startColor = start; endColor = end; }
  // The points in world space (local points go through the transform).
  std::vector<Vec3> WorldPositions() const;
};

class MeshFilter : public Component {
 public:
  // Shared: several filters may show one mesh; edits show in all of them.
  std::shared_ptr<Mesh> mesh;
};

class MeshRenderer : public Component {
 public:
  std::vector<Material> materials;  // one per sub-mesh, same index
  int sortingOrder = 0;
  std::string sortingLayer = "Default";
  bool enabled = true;

  // The first material, created when there is none.
  Material& material();
  // The mesh's bounds carried into world space (needs a MeshFilter with a
  // mesh on the same object; else zero-size at the position).
  Bounds bounds() const;
};

// A directional light for meshes that have normals: it shines along its
// object's forward axis. The frame lights every mesh from its own turn when
// it is built, so copies of one mesh turned differently are lit differently.
// The first enabled light's `ambient` is the light every surface gets; with
// no light at all meshes show their own colours unlit.
class Light : public Component {
 public:
  Color color = Color::White();
  float intensity = 1;
  Color ambient{0.35f, 0.35f, 0.35f, 1};
  bool enabled = true;
};

// A particle effect. Headless it simulates particle count, age, position and
// colour deterministically from its own seeded stream, so the backend can
// draw the particles and tests can count them. Particle positions are in the
// effect object's local space (they move with the object).
class ParticleSystem : public Component {
 public:
  struct Burst {
    float time = 0;
    int count = 0;
  };
  struct EmissionModule {
    bool enabled = true;
    float rateOverTime = 10;  // particles per second
    std::vector<Burst> bursts;  // fired once per cycle when playback passes their time
  };
  struct Particle {
    Vec3 position;
    Vec3 velocity;
    float age = 0;
    float lifetime = 1;
    float size = 1;
    Color color = Color::White();
  };

  // Main module.
  float duration = 5;  // one cycle, seconds
  bool loop = true;
  bool playOnAwake = true;
  float startLifetime = 5;
  float startSpeed = 5;
  float startSize = 1;
  Color startColor = Color::White();
  float gravityModifier = 0;  // × 9.81 world units/s² downwards
  float startAngle = 90;      // emission direction in the xy plane, degrees (90 = up)
  float spreadAngle = 25;     // full spread around it, degrees
  bool fadeOut = true;        // alpha falls to 0 over each particle's life
  int maxParticles = 1000;
  uint64_t randomSeed = 1;
  Material material;
  int sortingOrder = 0;
  std::string sortingLayer = "Default";
  bool enabled = true;

  ParticleSystem() { SetTicking(true); }

  EmissionModule& emission() { return emission_; }
  const EmissionModule& emission() const { return emission_; }

  // Starts (or resumes emitting); a stopped effect restarts its cycle and its stream.
  void Play();
  // Stops emitting; live particles run out their lifetime unless `clear`.
  void Stop(bool clear = false);
  // Removes all live particles.
  void Clear();
  // Playing: started and not stopped, until a non-looping effect has passed
  // its duration and its last particle has died.
  bool isPlaying() const { return playing_; }
  bool isEmitting() const { return playing_ && emitting_; }
  bool IsAlive() const { return playing_ || !particles_.empty(); }
  float time() const { return time_; }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  const std::vector<Particle>& particles() const { return particles_; }

  // Advances the simulation by dt seconds (Tick calls this each frame).
  void Simulate(float dt);

 protected:
  // The first tick plays an effect set to play on awake (unless the game
  // has already played or stopped it): configuration is complete by then.
  void Tick(float dt) override;

 private:
  void Emit(int count);
  EmissionModule emission_;
  std::vector<Particle> particles_;
  Random rng_;
  float time_ = 0;
  float rateCarry_ = 0;
  bool playing_ = false;
  bool emitting_ = false;
  bool awoken_ = false;
};

}  // namespace eng
