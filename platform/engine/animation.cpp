/*
 * Turns keyframed curves into poses on game objects and collects the timed events passed on the
 * way. Both Animation and Animator are driven by Tick, which starts a first clip if nothing was
 * started yet and then calls Advance. That hands the scaled time step to a ClipPlayback, which
 * moves its clock, samples the clip onto the object and gathers due callbacks in a list. The
 * component runs that list last, after its own state is settled. Playback only points at clips the
 * components own, so a clip must be stopped before it is freed.
 */
#include "platform/engine/animation.hpp"

#include <algorithm>
#include <cmath>

#include "platform/engine/render_components.hpp"
#include "platform/engine/ui_components.hpp"

namespace eng {

// --- AnimationCurve ----------------------------------------------------------

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) {
  // Going through AddKey sorts the keys and drops duplicates, whatever order they come in.
  for (const Keyframe& k : keys) AddKey(k);
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
  AnimationCurve c;
  c.AddKey(t0, v0, Keyframe::Interp::Linear);
  c.AddKey(t1, v1, Keyframe::Interp::Linear);
  return c;
}

// Zero tangents at both ends make the curve start and stop at rest. From 0 to 1 it gives 0.15625 a
// quarter of the way and 0.5 halfway.
AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
  return AnimationCurve({{t0, v0, 0, 0, Keyframe::Interp::Smooth}, {t1, v1, 0, 0, Keyframe::Interp::Smooth}});
}

AnimationCurve AnimationCurve::Constant(float t0, float t1, float v) {
  return AnimationCurve({{t0, v, 0, 0, Keyframe::Interp::Constant}, {t1, v, 0, 0, Keyframe::Interp::Constant}});
}

// Keeps keys_ sorted with one key per time, which the binary search in Evaluate relies on. A NaN
// or infinite time would break that order and is dropped; a key at an existing time replaces the
// old one.
void AnimationCurve::AddKey(Keyframe k) {
  if (!std::isfinite(k.time)) return;
  auto it = std::lower_bound(keys_.begin(), keys_.end(), k.time,
                             [](const Keyframe& a, float t) { return a.time < t; });
  if (it != keys_.end() && it->time == k.time) *it = k;
  else keys_.insert(it, k);
}

void AnimationCurve::AddKey(float time, float value, Keyframe::Interp interp) {
  AddKey(Keyframe{time, value, 0, 0, interp});
}

// Sets each tangent from the neighbouring keys: inner keys take the slope between the keys on
// either side, the ends the slope of their only segment. For keys (0,0), (1,2), (4,4) the slopes
// are 2, 1 and 2/3. Keys added afterwards are not covered until this runs again.
void AnimationCurve::SmoothTangents() {
  const size_t n = keys_.size();
  if (n < 2) return;
  auto slope = [&](size_t a, size_t b) {
    float dt = keys_[b].time - keys_[a].time;
    return dt > 0 ? (keys_[b].value - keys_[a].value) / dt : 0.0f;
  };
  for (size_t i = 0; i < n; ++i) {
    // A segment takes its kind from its left key, so a key that is not smooth still needs a
    // tangent when the key before it is.
    if (keys_[i].interp != Keyframe::Interp::Smooth && (i == 0 || keys_[i - 1].interp != Keyframe::Interp::Smooth))
      continue;
    float m = i == 0 ? slope(0, 1) : i + 1 == n ? slope(n - 2, n - 1) : slope(i - 1, i + 1);
    keys_[i].inTangent = keys_[i].outTangent = m;
  }
}

// An empty curve gives 0, and times outside the keys give the nearest end value instead of
// extrapolating.
float AnimationCurve::Evaluate(float t) const {
  if (keys_.empty()) return 0;
  if (!(t > keys_.front().time)) return keys_.front().value;  // also NaN
  if (t >= keys_.back().time) return keys_.back().value;
  // The early returns leave t strictly between the first and last key, so hi is neither begin nor
  // end and hi - 1 is valid.
  auto hi = std::upper_bound(keys_.begin(), keys_.end(), t, [](float v, const Keyframe& k) { return v < k.time; });
  const Keyframe& k1 = *hi;
  const Keyframe& k0 = *(hi - 1);
  const float span = k1.time - k0.time;
  if (span <= 0) return k1.value;
  const float s = (t - k0.time) / span;
  switch (k0.interp) {
    case Keyframe::Interp::Constant: return k0.value;
    case Keyframe::Interp::Linear: return k0.value + (k1.value - k0.value) * s;
    case Keyframe::Interp::Smooth: break;
  }
  // Cubic Hermite blend. The tangents are slopes per unit of time while s runs from 0 to 1, so
  // they are scaled by the span.
  const float s2 = s * s, s3 = s2 * s;
  return (2 * s3 - 3 * s2 + 1) * k0.value + (s3 - 2 * s2 + s) * span * k0.outTangent +
         (-2 * s3 + 3 * s2) * k1.value + (s3 - s2) * span * k1.inTangent;
}

// --- AnimationClip -----------------------------------------------------------

namespace {

// An axis without keys keeps the value passed in, so a clip can move x and leave y and z alone.
Vec3 ApplyCurves(const Vec3Curves& c, Vec3 v, float t) {
  if (!c.x.empty()) v.x = c.x.Evaluate(t);
  if (!c.y.empty()) v.y = c.y.Evaluate(t);
  if (!c.z.empty()) v.z = c.z.Evaluate(t);
  return v;
}

template <typename T>
void SetAlpha(GameObject& go, bool children, float a) {
  if (children) {
    for (T* c : go.GetComponentsInChildren<T>(true)) c->color.a = a;
  } else {
    for (T* c : go.GetComponents<T>()) c->color.a = a;
  }
}

}  // namespace

// Writes only the tracks that have keys; everything else on the target stays as it was, including
// what an earlier clip left there.
void AnimationClip::SampleAt(GameObject& target, float t) const {
  Transform& tr = target.transform();
  if (!localPosition.empty()) tr.SetLocalPosition(ApplyCurves(localPosition, tr.localPosition(), t));
  if (!localScale.empty()) tr.SetLocalScale(ApplyCurves(localScale, tr.localScale(), t));
  if (!localEulerAngles.empty()) tr.SetLocalEulerAngles(ApplyCurves(localEulerAngles, tr.localEulerAngles(), t));
  if (!alpha.empty()) {
    const float a = Clamp01(alpha.Evaluate(t));
    SetAlpha<SpriteRenderer>(target, alphaIncludesChildren, a);
    SetAlpha<TextLabel>(target, alphaIncludesChildren, a);
    SetAlpha<Image>(target, alphaIncludesChildren, a);
    SetAlpha<UiText>(target, alphaIncludesChildren, a);
  }
  if (!sprites.empty()) {
    const SpriteKey* key = nullptr;
    // Picks the latest key at or before t without needing the list sorted: keys at 0, 0.5 and 1
    // give the 0.5 one at t = 0.7. Of equal times the later in the list wins. Before all keys, the
    // list's first is used.
    for (const SpriteKey& k : sprites)
      if (k.time <= t && (!key || k.time >= key->time)) key = &k;
    if (!key) key = &sprites.front();
    for (SpriteRenderer* r : target.GetComponents<SpriteRenderer>()) r->sprite = key->sprite;
    for (Image* i : target.GetComponents<Image>()) i->sprite = key->sprite;
  }
}

// --- ClipPlayback ------------------------------------------------------------

void ClipPlayback::Start(const AnimationClip* clip) {
  // The clip is not owned and must outlive the playback. The fresh flag makes the first Advance
  // include events at time 0, which later steps exclude.
  clip_ = clip;
  time_ = 0;
  fresh_ = true;
}

// The window leaves out its start and includes its end, so an event exactly between two steps
// fires once. Callbacks are copied into the list, not run, and clip_ must not be null.
void ClipPlayback::Due(float from, float to, bool includeFrom, std::vector<std::function<void()>>& due) const {
  // Events in time order, whatever order they were added in.
  std::vector<const AnimationEvent*> hit;
  for (const AnimationEvent& e : clip_->events)
    if ((includeFrom ? e.time >= from : e.time > from) && e.time <= to && e.callback) hit.push_back(&e);
  std::stable_sort(hit.begin(), hit.end(), [](auto* a, auto* b) { return a->time < b->time; });
  for (const AnimationEvent* e : hit) due.push_back(e->callback);
}

// A negative, NaN or infinite step counts as 0 but still samples the pose. A looping clip of zero
// length takes the path of a clip that ends.
void ClipPlayback::Advance(GameObject& target, float dt, std::vector<std::function<void()>>& due) {
  if (!clip_) return;
  if (!(dt > 0) || !std::isfinite(dt)) dt = 0;
  const float len = std::max(clip_->length, 0.0f);
  float from = time_, to = time_ + dt;
  bool includeFrom = fresh_;
  fresh_ = false;
  const AnimationClip* clip = clip_;

  if (clip->wrapMode == WrapMode::Loop && len > 0) {
    // Each pass fires the events up to the end, then wraps. With length 1, time 0.75 and a step of
    // 0.5, it fires those after 0.75 up to 1, then those from 0 to 0.25.
    for (int cycles = 0; to >= len; ++cycles) {
      if (cycles == 64) {  // a huge step over a tiny clip: skip to the end phase
        to = std::fmod(to, len);
        break;
      }
      Due(from, len, includeFrom, due);
      to -= len;
      from = 0;
      includeFrom = true;
    }
    Due(from, to, includeFrom, due);
    time_ = to;
    clip->SampleAt(target, time_);
    return;
  }
  if (to >= len) {
    Due(from, len, includeFrom, due);
    time_ = len;
    clip->SampleAt(target, len);
    // ClampForever keeps the clip, so later steps hold the last pose; their window starts and ends
    // at the length, so no event repeats.
    if (clip->wrapMode != WrapMode::ClampForever) clip_ = nullptr;
    return;
  }
  Due(from, to, includeFrom, due);
  time_ = to;
  clip->SampleAt(target, time_);
}

// --- Animation ---------------------------------------------------------------

void Animation::AddClip(AnimationClip c) {
  // Replacing the contents in place keeps the clip's address, so a playback pointing at it stays
  // valid.
  if (AnimationClip* existing = Find(c.name)) {
    *existing = std::move(c);
    return;
  }
  // The first clip added becomes the one Play() starts, unless a default was already named.
  if (clip.empty()) clip = c.name;
  clips_.push_back(std::make_unique<AnimationClip>(std::move(c)));
}

std::vector<const AnimationClip*> Animation::clips() const {
  std::vector<const AnimationClip*> out;
  for (const auto& c : clips_) out.push_back(c.get());
  return out;
}

void Animation::AddClip(AnimationClip c, std::string name) {
  c.name = std::move(name);
  AddClip(std::move(c));
}

void Animation::RemoveClip(std::string_view name) {
  AnimationClip* c = Find(name);
  if (!c) return;
  // Playback must let go first, or it would point at the clip freed on the next line.
  if (playback_.clip() == c) playback_.Stop();
  std::erase_if(clips_, [c](const auto& p) { return p.get() == c; });
}

AnimationClip* Animation::Find(std::string_view name) {
  for (auto& c : clips_)
    if (c->name == name) return c.get();
  return nullptr;
}

const AnimationClip* Animation::GetClip(std::string_view name) const {
  for (const auto& c : clips_)
    if (c->name == name) return c.get();
  return nullptr;
}

bool Animation::Play() { return Play(clip); }

bool Animation::Play(std::string_view name) {
  // Set even when the name is unknown, so that an explicit call cancels the automatic start in
  // Tick.
  started_ = true;
  AnimationClip* c = Find(name);
  if (!c) return false;
  playback_.Start(c);
  // Shows the first pose at once instead of at the next Advance. Events at time 0 still wait for
  // that Advance.
  c->SampleAt(gameObject(), 0);
  return true;
}

void Animation::Stop() {
  started_ = true;
  playback_.Stop();
}

void Animation::Stop(std::string_view name) {
  if (IsPlaying(name)) Stop();
}

bool Animation::IsPlaying(std::string_view name) const { return playback_.playing() && playback_.clip()->name == name; }

std::string Animation::playingClip() const { return playback_.playing() ? playback_.clip()->name : std::string{}; }

void Animation::Tick(float dt) {
  if (!started_) {
    started_ = true;
    if (playAutomatically && enabled) Play();
  }
  Advance(dt);
}

void Animation::Advance(float dt) {
  if (!enabled) return;
  std::vector<std::function<void()>> due;
  // A negative speed counts as 0, so clips pause rather than run backwards.
  playback_.Advance(gameObject(), dt * std::max(speed, 0.0f), due);
  // Nothing of this component is touched after the callbacks: they may destroy it.
  for (auto& f : due) f();
}

// --- Animator ----------------------------------------------------------------

std::vector<const AnimationClip*> Animator::stateClips() const {
  std::vector<const AnimationClip*> out;
  for (const State& s : states_) out.push_back(s.clip.get());
  return out;
}

void Animator::AddState(std::string name, AnimationClip clip) {
  if (State* s = FindState(name)) {
    *s->clip = std::move(clip);
    return;
  }
  clip.name = name;
  // The clip lives on the heap so that its address survives states_ growing while it plays.
  states_.push_back({std::move(name), std::make_unique<AnimationClip>(std::move(clip))});
}

// An empty `from` matches any current state. Order of adding is priority, since Advance takes the
// first transition that fires.
void Animator::AddTransition(std::string from, std::string to, std::string parameter) {
  transitions_.push_back({std::move(from), std::move(to), std::move(parameter)});
}

bool Animator::HasState(std::string_view name) const {
  return std::any_of(states_.begin(), states_.end(), [&](const State& s) { return s.name == name; });
}

Animator::State* Animator::FindState(std::string_view name) {
  for (State& s : states_)
    if (s.name == name) return &s;
  return nullptr;
}

// An unknown state returns false and leaves the current one playing.
bool Animator::Play(std::string_view stateName) {
  started_ = true;
  State* s = FindState(stateName);
  if (!s) return false;
  current_ = s->name;
  playback_.Start(s->clip.get());
  s->clip->SampleAt(gameObject(), 0);
  return true;
}

void Animator::SetBool(std::string_view n, bool v) { bools_.insert_or_assign(std::string(n), v); }
bool Animator::GetBool(std::string_view n) const {
  auto it = bools_.find(n);
  return it != bools_.end() && it->second;
}
void Animator::SetFloat(std::string_view n, float v) { floats_.insert_or_assign(std::string(n), v); }
float Animator::GetFloat(std::string_view n) const {
  auto it = floats_.find(n);
  return it != floats_.end() ? it->second : 0.0f;
}
void Animator::SetInteger(std::string_view n, int v) { ints_.insert_or_assign(std::string(n), v); }
int Animator::GetInteger(std::string_view n) const {
  auto it = ints_.find(n);
  return it != ints_.end() ? it->second : 0;
}
// Stays set until a transition uses it in Advance or ResetTrigger clears it.
void Animator::SetTrigger(std::string_view n) { triggers_.insert_or_assign(std::string(n), true); }
void Animator::ResetTrigger(std::string_view n) { triggers_.insert_or_assign(std::string(n), false); }
bool Animator::GetTrigger(std::string_view n) const {
  auto it = triggers_.find(n);
  return it != triggers_.end() && it->second;
}

void Animator::Tick(float dt) {
  // Returning before started_ is set means an animator disabled at first still enters its first
  // state once enabled.
  if (!enabled) return;
  if (!started_) {
    started_ = true;
    if (!states_.empty()) Play(states_.front().name);
  }
  Advance(dt);
}

void Animator::Advance(float dt) {
  if (!enabled) return;
  for (const Transition& t : transitions_) {
    if (!t.from.empty() && t.from != current_) continue;
    if (t.to == current_ && t.from.empty()) continue;  // "any state" never re-enters itself
    bool fire = false;
    // A trigger is used up by the first matching transition that reads it; a bool stays set. Under
    // a shared name the trigger is tried first.
    if (auto it = triggers_.find(t.parameter); it != triggers_.end() && it->second) {
      it->second = false;
      fire = true;
    } else if (GetBool(t.parameter)) {
      fire = true;
    }
    // At most one transition is taken per Advance. Play resets the clock, so this step's time
    // already runs in the new state.
    if (fire && Play(t.to)) break;
  }
  std::vector<std::function<void()>> due;
  playback_.Advance(gameObject(), dt * std::max(speed, 0.0f), due);
  // The list is local and run last, so a callback may change state or destroy this component.
  for (auto& f : due) f();
}

}  // namespace eng
