#pragma once
// Named animation clips: keyframe curves for an object's local position,
// scale, rotation, colour alpha and sprite, plus events at set times.
// An Animation component plays one clip at a time by name; an Animator is a
// small named-state controller over the same clips.
//
// Playback rules:
//  - Play samples the clip at time 0 at once; every tick advances by
//    dt × speed and samples again.
//  - Once: at the end the pose at `length` is applied and the clip stops.
//    ClampForever: it holds the end pose and keeps "playing". Loop: wraps.
//  - An event fires when playback passes its time: after Play an event at 0
//    fires on the first tick; a looping clip fires its events every cycle.
//    Callbacks run after the pose of that tick is applied, so a callback
//    may Play, Stop or destroy freely.
//  - Only animated channels are written; an empty curve leaves that value alone.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/object.hpp"
#include "platform/engine/sprite.hpp"

namespace eng {

struct Keyframe {
  enum class Interp { Linear, Smooth, Constant };
  float time = 0;
  float value = 0;
  float inTangent = 0;   // slope arriving at the key (Smooth)
  float outTangent = 0;  // slope leaving the key (Smooth)
  Interp interp = Interp::Smooth;  // how the segment after this key runs
};

// A function of time through keyframes. Before the first key it holds the
// first value, after the last the last. A Smooth segment is a cubic Hermite
// with the keys' tangents (out of the left key, into the right one).
class AnimationCurve {
 public:
  AnimationCurve() = default;
  explicit AnimationCurve(std::vector<Keyframe> keys);
  static AnimationCurve Linear(float t0, float v0, float t1, float v1);
  // Flat tangents at both ends: slow in, slow out.
  static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);
  static AnimationCurve Constant(float t0, float t1, float v);

  // Inserts a key in time order (a key at the same time is replaced).
  void AddKey(Keyframe k);
  void AddKey(float time, float value, Keyframe::Interp interp = Keyframe::Interp::Linear);
  // Sets every Smooth key's tangents from its neighbours (Catmull-Rom style).
  void SmoothTangents();
  const std::vector<Keyframe>& keys() const { return keys_; }
  bool empty() const { return keys_.empty(); }
  float Evaluate(float t) const;
  // Time of the last key (0 when empty).
  float duration() const { return keys_.empty() ? 0 : keys_.back().time; }

 private:
  std::vector<Keyframe> keys_;
};

struct Vec3Curves {
  AnimationCurve x, y, z;
  bool empty() const { return x.empty() && y.empty() && z.empty(); }
};

enum class WrapMode { Once, Loop, ClampForever };

struct AnimationEvent {
  float time = 0;
  std::string name;  // for the designer and the log; the callback does the work
  std::function<void()> callback;
};

struct SpriteKey {
  float time = 0;
  Sprite sprite;
};

struct AnimationClip {
  std::string name;
  float length = 1;
  WrapMode wrapMode = WrapMode::Once;
  Vec3Curves localPosition;
  Vec3Curves localScale;
  Vec3Curves localEulerAngles;  // degrees; a 2D turn animates only z
  // Alpha of the SpriteRenderer, TextLabel, Image and UiText colours on the
  // object, and on its children too when alphaIncludesChildren.
  AnimationCurve alpha;
  bool alphaIncludesChildren = true;
  // The sprite of the object's SpriteRenderer and Image: the last key at or before the time.
  std::vector<SpriteKey> sprites;
  std::vector<AnimationEvent> events;

  // Writes the pose at time t (already wrapped) onto the object.
  void SampleAt(GameObject& target, float t) const;
};

// Playback of one clip: time, wrapping and which events are due.
class ClipPlayback {
 public:
  void Start(const AnimationClip* clip);
  void Stop() { clip_ = nullptr; }
  const AnimationClip* clip() const { return clip_; }
  bool playing() const { return clip_ != nullptr; }
  float time() const { return time_; }
  // Advances, applies the pose and appends due callbacks to `due`. Stops a
  // Once clip at its end.
  void Advance(GameObject& target, float dt, std::vector<std::function<void()>>& due);

 private:
  void Due(float from, float to, bool includeFrom, std::vector<std::function<void()>>& due) const;
  const AnimationClip* clip_ = nullptr;
  float time_ = 0;
  bool fresh_ = true;  // no tick since Start: events at exactly the start time are due
};

class Animation : public Component {
 public:
  std::string clip;  // the default clip's name; the first clip added when empty
  bool playAutomatically = true;
  float speed = 1;
  bool enabled = true;

  Animation() { SetTicking(true); }

  // Adds or replaces the clip of that name.
  void AddClip(AnimationClip c);
  void AddClip(AnimationClip c, std::string name);
  void RemoveClip(std::string_view name);
  const AnimationClip* GetClip(std::string_view name) const;
  int clipCount() const { return static_cast<int>(clips_.size()); }
  // Every clip, in the order added.
  std::vector<const AnimationClip*> clips() const;

  // Plays the default clip; false when there is none.
  bool Play();
  // Stops whatever plays and plays the named clip; false (and nothing stops)
  // when there is no such clip.
  bool Play(std::string_view name);
  void Stop();
  void Stop(std::string_view name);
  bool IsPlaying(std::string_view name) const;
  bool isPlaying() const { return playback_.playing(); }
  // The playing clip's name ("" when none) and its time.
  std::string playingClip() const;
  float time() const { return playback_.time(); }

  // Advances playback by dt seconds (Tick calls this each frame).
  void Advance(float dt);

 protected:
  // The first tick plays the default clip when playAutomatically (unless the
  // game has already played or stopped something).
  void Tick(float dt) override;

 private:
  AnimationClip* Find(std::string_view name);
  std::vector<std::unique_ptr<AnimationClip>> clips_;  // stable addresses for playback_
  ClipPlayback playback_;
  bool started_ = false;
};

// A named-state controller: each state plays a clip; parameters are stored
// for the game to read back, and optional transitions switch state when a
// bool parameter is true or a trigger is set (a trigger is consumed).
// Disabled, it holds its pose and time.
class Animator : public Component {
 public:
  bool enabled = true;
  float speed = 1;

  Animator() { SetTicking(true); }

  // The first state added is the default, entered on the first tick.
  void AddState(std::string name, AnimationClip clip);
  // From "" = from any state. The transition fires when `parameter` is set.
  void AddTransition(std::string from, std::string to, std::string parameter);
  bool HasState(std::string_view name) const;
  // Every state's clip (named like its state), in the order added.
  std::vector<const AnimationClip*> stateClips() const;

  // Enters the state now (from its start); false when there is no such state.
  bool Play(std::string_view stateName);
  const std::string& currentState() const { return current_; }
  bool IsInState(std::string_view name) const { return current_ == name; }
  float stateTime() const { return playback_.time(); }
  bool isPlaying() const { return playback_.playing(); }

  void SetBool(std::string_view name, bool v);
  bool GetBool(std::string_view name) const;
  void SetFloat(std::string_view name, float v);
  float GetFloat(std::string_view name) const;
  void SetInteger(std::string_view name, int v);
  int GetInteger(std::string_view name) const;
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  bool GetTrigger(std::string_view name) const;

  // Checks transitions, then advances (Tick calls this each frame while enabled).
  void Advance(float dt);

 protected:
  void Tick(float dt) override;

 private:
  struct State {
    std::string name;
    std::unique_ptr<AnimationClip> clip;
  };
  struct Transition {
    std::string from, to, parameter;
  };
  State* FindState(std::string_view name);
  std::vector<State> states_;
  std::vector<Transition> transitions_;
  std::map<std::string, bool, std::less<>> bools_;
  std::map<std::string, bool, std::less<>> triggers_;
  std::map<std::string, float, std::less<>> floats_;
  std::map<std::string, int, std::less<>> ints_;
  std::string current_;
  ClipPlayback playback_;
  bool started_ = false;
};

}  // namespace eng
