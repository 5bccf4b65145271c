/*
 * Works out where sprites, labels, lines and meshes lie in the world, and steps particle effects.
 * The bounds methods take the box around corner points carried through the transform; a label
 * first estimates its size from its text runs. A particle effect is driven by Tick, which may
 * start it once and then calls Simulate: that ages the live particles, then walks the playback
 * clock and emits new ones.
 */
#include "platform/engine/render_components.hpp"

#include <algorithm>
#include <cmath>

#include "platform/engine/numeric.hpp"
#include "platform/engine/rich_text.hpp"

namespace eng {
namespace {

Bounds BoundsOf(const std::vector<Vec3>& pts) {
  if (pts.empty()) return {};
  Vec3 lo = pts[0], hi = pts[0];
  for (const Vec3& p : pts) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
  }
  return {(lo + hi) * 0.5f, (hi - lo) * 0.5f};
}

// Corners of a local box given as min/max, carried through the transform.
std::vector<Vec3> WorldBox(const Transform& t, Vec3 lo, Vec3 hi) {
  std::vector<Vec3> out;
  // Bits 0, 1 and 2 of i pick min or max for x, y and z: i = 5 gives (hi.x, lo.y, hi.z).
  for (int i = 0; i < 8; ++i) {
    Vec3 p{(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z};
    out.push_back(t.TransformPoint(p));
  }
  return out;
}

}  // namespace

// --- SpriteRenderer ---------------------------------------------------------

std::vector<Vec3> SpriteRenderer::WorldCorners() const {
  const Transform& t = transform();
  // The pivot is a fraction of the size: width 4 with pivot 0.25 spans -1 to 3. flipX turns that
  // into 1 to -3, which also reverses the winding of the corners.
  float x0 = -sprite.pivot.x * sprite.size.x, x1 = x0 + sprite.size.x;
  float y0 = -sprite.pivot.y * sprite.size.y, y1 = y0 + sprite.size.y;
  // A flip mirrors the picture about the pivot.
  if (flipX) { x0 = -x0; x1 = -x1; }
  if (flipY) { y0 = -y0; y1 = -y1; }
  return {t.TransformPoint({x0, y0, 0}), t.TransformPoint({x1, y0, 0}), t.TransformPoint({x1, y1, 0}),
          t.TransformPoint({x0, y1, 0})};
}

Bounds SpriteRenderer::bounds() const {
  if (!sprite.valid()) return {transform().position(), {}};
  return BoundsOf(WorldCorners());
}

// --- TextLabel -------------------------------------------------------------

std::vector<TextRun> TextLabel::Runs() const {
  const float base = static_cast<float>(effectiveFontSize());
  if (!richText) return {{text, color, base}};
  if (!(markupSizeReference > 0) || !std::isfinite(markupSizeReference)) return ParseRichText(text, color, base);
  // Base size 0 marks the runs with no size of their own; the loop gives those base and scales the
  // others. With reference 26 and base 13, a marked size of 52 becomes 26.
  std::vector<TextRun> runs = ParseRichText(text, color, 0);
  for (TextRun& r : runs) r.size = r.size == 0 ? base : r.size / markupSizeReference * base;
  return runs;
}

std::string TextLabel::displayText() const { return richText ? StripTags(text) : text; }

Vec2 TextLabel::EstimatedSize() const {
  const float unit = characterSize * kWorldUnitsPerPoint;
  const float base = static_cast<float>(effectiveFontSize());
  const std::vector<TextRun> runs = Runs();
  float width = 0, lineWidth = 0, lineHeight = 0, height = 0;
  int lines = 1;
  // Must run before lines is raised, so the first line is not scaled by lineSpacing. Two lines of
  // size 13 with unit 0.1 and spacing 1.5 add 1.3 and 1.95; an empty line counts as base high.
  auto endLine = [&] {
    width = std::max(width, lineWidth);
    height += (lineHeight > 0 ? lineHeight : base) * unit * (lines > 1 ? lineSpacing : 1.0f);
    lineWidth = 0;
    lineHeight = 0;
  };
  for (const TextRun& r : runs) {
    for (size_t i = 0; i < r.text.size(); ++i) {
      unsigned char c = static_cast<unsigned char>(r.text[i]);
      if (c == '\n') {
        endLine();
        ++lines;
        continue;
      }
      if ((c & 0xC0) == 0x80) continue;  // a UTF-8 continuation byte: same character
      lineWidth += r.size * kCharWidthFactor * unit;
      lineHeight = std::max(lineHeight, r.size);
    }
  }
  endLine();
  // Drawn smaller to fit its box (the backend measures the real glyphs).
  if (maxWidth > 0 && width > maxWidth) return {maxWidth, height * maxWidth / width};
  return {width, height};
}

Bounds TextLabel::bounds() const {
  Vec2 s = EstimatedSize();
  // The anchor point of the text block sits on the object's position.
  float x0 = -AnchorX(anchor) * s.x;
  float y1 = AnchorY(anchor) * s.y;
  return BoundsOf(WorldBox(transform(), {x0, y1 - s.y, 0}, {x0 + s.x, y1, 0}));
}

// --- LineRenderer ----------------------------------------------------------

void LineRenderer::SetPosition(int i, Vec3 p) {
  if (i >= 0 && static_cast<size_t>(i) < positions.size()) positions[static_cast<size_t>(i)] = p;
}

Vec3 LineRenderer::GetPosition(int i) const {
  if (i >= 0 && static_cast<size_t>(i) < positions.size()) return positions[static_cast<size_t>(i)];
  return {};
}

std::vector<Vec3> LineRenderer::WorldPositions() const {
  if (useWorldSpace) return positions;
  std::vector<Vec3> out;
  out.reserve(positions.size());
  for (const Vec3& p : positions) out.push_back(transform().TransformPoint(p));
  return out;
}

// --- MeshRenderer ----------------------------------------------------------

Material& MeshRenderer::material() {
  if (materials.empty()) materials.emplace_back();
  return materials.front();
}

Bounds MeshRenderer::bounds() const {
  const MeshFilter* f = gameObject().GetComponent<MeshFilter>();
  if (!f || !f->mesh || f->mesh->vertices.empty()) return {transform().position(), {}};
  const Bounds& b = f->mesh->bounds();
  return BoundsOf(WorldBox(transform(), b.min(), b.max()));
}

// --- ParticleSystem --------------------------------------------------------

void ParticleSystem::Play() {
  awoken_ = true;
  // Calling this while playing keeps the clock, the carry and the random stream; only a stopped
  // effect starts over.
  if (!playing_) {
    time_ = 0;
    rateCarry_ = 0;
    rng_.Seed(randomSeed);
  }
  playing_ = true;
  emitting_ = true;
}

void ParticleSystem::Stop(bool clear) {
  awoken_ = true;
  playing_ = false;
  emitting_ = false;
  if (clear) Clear();
}

void ParticleSystem::Clear() { particles_.clear(); }

void ParticleSystem::Tick(float dt) {
  if (!awoken_) {
    awoken_ = true;
    if (playOnAwake) Play();
  }
  Simulate(dt);
}

void ParticleSystem::Emit(int count) {
  // Range needs its lower end first, so a negative spread is taken as 0. Start angle 90 with
  // spread 25 gives 77.5 to 102.5 degrees. Particles beyond maxParticles are dropped, not queued.
  const float spread = std::max(spreadAngle, 0.0f);
  for (int i = 0; i < count && static_cast<int>(particles_.size()) < maxParticles; ++i) {
    float angle = (startAngle + rng_.Range(-spread * 0.5f, spread * 0.5f)) * kDeg2Rad;
    Particle p;
    p.velocity = Vec3{std::cos(angle), std::sin(angle), 0} * startSpeed;
    p.lifetime = startLifetime;
    p.size = startSize;
    p.color = startColor;
    particles_.push_back(p);
  }
}

void ParticleSystem::Simulate(float dt) {
  // Written as !(dt > 0) so NaN is turned away along with zero and negative steps.
  if (!(dt > 0) || !std::isfinite(dt)) return;

  // Existing particles age, fall and fade; the dead ones go.
  const float g = gravityModifier * 9.81f;
  for (Particle& p : particles_) {
    p.age += dt;
    p.velocity.y -= g * dt;
    p.position += p.velocity * dt;
    float life = p.lifetime > 0 ? Clamp01(1.0f - p.age / p.lifetime) : 0.0f;
    p.color.a = fadeOut ? startColor.a * life : startColor.a;
  }
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });

  // Comes after the ageing, so particles left by Stop still live out their time.
  if (!playing_) return;
  // Walk the playback time across cycle ends so bursts fire once per cycle.
  const float cycle = std::max(duration, 0.001f);
  float remaining = dt;
  // A pass ends at the cycle's end or when dt is used up: at time 4.9 of a 5 second loop, dt 0.3
  // is walked as 0.1 and 0.2. The guard bounds the passes for a huge dt.
  for (int guard = 0; remaining > 0 && emitting_ && guard < 100000; ++guard) {
    float step = std::min(remaining, cycle - time_);
    if (emission_.enabled) {
      for (const Burst& b : emission_.bursts)
        if (b.time >= time_ && b.time < time_ + step) Emit(b.count);
      // The fraction of a particle is carried over: rate 10 and steps of 0.25 add 2.5, so 2 are
      // emitted and 0.5 kept, then 3.
      rateCarry_ += std::max(emission_.rateOverTime, 0.0f) * step;
      int n = TruncSat<int>(std::floor(rateCarry_));
      rateCarry_ -= static_cast<float>(n);
      Emit(n);
    }
    time_ += step;
    remaining -= step;
    if (time_ >= cycle) {
      if (loop) {
        time_ = 0;
      } else {
        time_ = cycle;
        // This also ends the walk, leaving the rest of dt unused.
        emitting_ = false;
      }
    }
  }
  if (!emitting_ && !loop && particles_.empty()) playing_ = false;
}

}  // namespace eng
