#pragma once
// The engine: owns every scene object, runs the frame loop and holds the
// services behaviours reach (time, random, input, stored settings, log, GUI,
// audio state, application, resources, scenes).
//
// Frame order (Step), the one place it is defined:
//   1. time        game time advances by the frame's step
//   2. input       queued input is applied; pointer press/release on colliders
//                  reach OnMouseDown / OnMouseUp
//   3. start       Start of behaviours that have not started yet
//   4. update      Update of every behaviour, then LateUpdate
//   5. routines    services hand finished work over (BeforeRoutines); then
//                  routines whose wait is over resume, in start order
//   6. physics     2D triggers; services step their worlds (Physics); then
//                  components that tick (animations, particles, sound
//                  players) advance
//   7. gui         the immediate-mode GUI pass (OnGUI), recording a draw list
//   8. render      the backend draws the frame (none when headless)
//   9. end         deferred destroys, then a requested scene load; services'
//                  EndOfFrame
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/application.hpp"
#include "platform/engine/behaviour.hpp"
#include "platform/engine/input.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/object.hpp"
#include "platform/engine/random.hpp"
#include "platform/engine/resources.hpp"
#include "platform/engine/routine_scheduler.hpp"
#include "platform/engine/services.hpp"
#include "platform/engine/time.hpp"

namespace eng {

class Camera;
class UiElement;
class Button;
class Collider;
class Collider2D;
class Settings;
class LocalClock;
class Gui;
struct AudioListenerState;
struct RaycastHit;

// A template ("prefab"): a named recipe that builds an object. Instances are
// named "<name>(Clone)".
struct Template {
  std::string name;
  std::function<void(GameObject&)> build;
  explicit operator bool() const { return static_cast<bool>(build); }
};

using SceneBuilder = std::function<void(Engine&)>;
// The first step of a scene load: reads and checks everything the scene
// needs (files, content, references) and returns the builder that makes it.
// It may throw, and changes nothing in the engine; the builder then runs once
// the old scene is gone.
using ScenePrepare = std::function<SceneBuilder(Engine&)>;

class RenderBackend {
 public:
  virtual ~RenderBackend() = default;
  virtual void Render(Engine& engine) = 0;
};

class Engine {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // --- the frame -----------------------------------------------------------
  void Step(float dt);

  // --- objects --------------------------------------------------------------
  GameObject& CreateGameObject(std::string name, Transform* parent = nullptr);
  GameObject& Instantiate(const Template& t, Vec3 position = {}, Quat rotation = {}, Transform* parent = nullptr);
  void RegisterTemplate(Template t);
  const Template* FindTemplate(std::string_view name) const;

  // Active objects only, in creation order. A name with '/' is a path from a root.
  GameObject* Find(std::string_view name) const;
  GameObject* FindWithTag(std::string_view tag) const;
  std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
  template <typename T>
  T* FindObjectOfType() const;
  template <typename T>
  std::vector<T*> FindObjectsOfType() const;
  // Every live object, active or not, in creation order.
  std::vector<GameObject*> AllObjects() const;
  // Active objects in hierarchy order: roots in creation order, each followed
  // by its children depth-first. Screen-space UI is drawn in this order (later
  // on top) and hit-tested against it.
  std::vector<GameObject*> HierarchyOrder() const;

  // Destroy at the end of the frame (after `delay` seconds when given).
  void Destroy(GameObject* obj, float delay = 0);
  void Destroy(Component* c);
  // Destroy now: references to it read as gone at once.
  void DestroyImmediate(GameObject* obj);
  void DestroyImmediate(Component* c);
  void DontDestroyOnLoad(GameObject& obj);

  // Objects and components created inside a construction scope get their
  // Awake when the scope ends, after their configuration has been filled in.
  class ConstructionScope {
   public:
    explicit ConstructionScope(Engine& e);
    ~ConstructionScope();
    ConstructionScope(const ConstructionScope&) = delete;
    ConstructionScope& operator=(const ConstructionScope&) = delete;

   private:
    Engine& e_;
    int unwinding_;  // exceptions in flight when the scope opened
  };

  // --- scenes ----------------------------------------------------------------
  // A scene with nothing to check before it is built.
  void RegisterScene(std::string name, SceneBuilder builder);
  // A scene loaded in two steps: `prepare`, which may fail and touches
  // nothing, then the builder it returns.
  void RegisterPreparedScene(std::string name, ScenePrepare prepare);
  bool HasScene(std::string_view name) const;
  // A load completes or changes nothing: when preparing fails the error is
  // logged and the old scene stays. A builder that throws part-way leaves no
  // half-built objects awake: they are removed and no scene is active.
  //
  // Takes effect at the end of the frame; repeated requests before then load once.
  void LoadScene(std::string_view name);
  // Loads now, outside a frame (start-up and tests); a failure is logged and
  // thrown on to the caller. Asked inside a frame it waits for the frame's
  // end, like LoadScene.
  void LoadSceneNow(std::string_view name);
  const std::string& activeScene() const { return activeScene_; }
  const std::string& pendingScene() const { return pendingScene_; }
  int sceneLoads() const { return sceneLoads_; }

  // --- application events ------------------------------------------------------
  void SendApplicationPause(bool paused);
  void SendApplicationQuit();

  // --- queries ------------------------------------------------------------------
  // Nearest 3D collider hit by the ray within maxDistance.
  // Only objects whose layer bit is set in layerMask are hit.
  bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = 1e30f, uint32_t layerMask = 0xFFFFFFFFu) const;
  // Nearest 2D collider whose shape the ray crosses.
  bool Raycast2D(const Ray& ray, RaycastHit& hit, float maxDistance = 1e30f,
                 uint32_t layerMask = 0xFFFFFFFFu) const;
  // The topmost screen-space UI element under a screen point (later in the
  // hierarchy is drawn on top), or null.
  UiElement* UiElementAt(Vec2 screenPoint) const;
  // The pointer went down on a UI element this frame / is held on one: such
  // presses belong to the UI, not to what lies behind it.
  bool IsPointerOverUi() const { return pointerOverUi_; }
  // The camera tagged "MainCamera", else the enabled camera with the lowest depth.
  Camera* mainCamera() const;
  std::vector<Camera*> cameras() const;

  // --- services -----------------------------------------------------------------
  const Time& time() const { return time_; }
  Random& random() { return random_; }
  Log& log() { return log_; }
  Input& input() { return input_; }
  // The stored settings: the engine service of type Settings (in memory
  // until the game puts its store there; SetSettings does the same).
  Settings& settings();
  void SetSettings(std::unique_ptr<Settings> s);
  LocalClock& clock() { return *clock_; }
  Gui& gui() { return *gui_; }
  AudioListenerState& audio() { return *audio_; }
  Application& application() { return app_; }
  Screen& screen() { return screen_; }
  const Screen& screen() const { return screen_; }
  Resources& resources() { return resources_; }
  const Resources& resources() const { return resources_; }
  RoutineScheduler& routines() { return routines_; }
  // Physics worlds, network pumps and the like, by type, with their frame hooks.
  EngineServices& services() { return services_; }
  void SetRenderer(RenderBackend* r) { renderer_ = r; }
  // A run that nobody watches and nobody presses (fast simulation) may skip
  // the GUI pass; everything else keeps it, since OnGUI also takes input.
  void SetGuiPassEnabled(bool on) { guiPassEnabled_ = on; }
  bool guiPassEnabled() const { return guiPassEnabled_; }
  ObjectTable& objects() { return objects_; }

  // Frame counters used by tests and benchmarks.
  size_t liveObjectCount() const { return objects_.liveCount(); }

 private:
  friend class GameObject;
  friend class Transform;
  friend class Behaviour;
  void Register(GameObject& go);
  void Register(Component& c);
  void ActiveChanged(GameObject& go, bool wasActive);
  void Awaken(Behaviour& b);
  void DestroyNow(GameObject& go);
  void DestroyComponentNow(Component& c);
  void ProcessPointerOnColliders();
  void ProcessPointerOnUi();
  void RunStarts();
  void RunUpdates();
  void RunPhysics();
  void TickComponents(float dt);
  void RunGui();
  void EndOfFrame();
  void CompactLists();
  void DoLoadScene(const std::string& name);
  template <typename F>
  void ForEachBehaviour(F&& f);

  ObjectTable objects_;
  std::vector<std::unique_ptr<GameObject>> gameObjects_;  // creation order; null = destroyed
  std::vector<Behaviour*> behaviours_;                   // creation order; null = destroyed
  std::vector<Component*> ticking_;
  std::vector<Camera*> cameras_;
  std::vector<Collider*> colliders_;
  std::vector<Collider2D*> colliders2D_;
  std::vector<std::unique_ptr<GameObject>> graveyard_;
  std::vector<std::unique_ptr<Component>> componentGraveyard_;
  struct PendingDestroy {
    Ref<GameObject> obj;
    Ref<Component> comp;
    double at;
  };
  std::vector<PendingDestroy> pendingDestroys_;
  std::vector<std::vector<Ref<Behaviour>>> constructionScopes_;
  std::map<std::string, Template, std::less<>> templates_;
  std::map<std::string, ScenePrepare, std::less<>> scenes_;
  std::string activeScene_;
  std::string pendingScene_;
  int sceneLoads_ = 0;
  Ref<GameObject> pointerPressed_;
  Ref<UiElement> uiPressed_;
  bool pointerOverUi_ = false;
  std::vector<std::pair<ObjectId, ObjectId>> triggerPairs_;

  Time time_;
  Random random_;
  Log log_;
  Input input_;
  std::unique_ptr<LocalClock> clock_;
  std::unique_ptr<Gui> gui_;
  std::unique_ptr<AudioListenerState> audio_;
  Application app_;
  Screen screen_;
  Resources resources_;
  RoutineScheduler routines_;
  EngineServices services_;
  RenderBackend* renderer_ = nullptr;
  std::chrono::steady_clock::time_point startedAt_ = std::chrono::steady_clock::now();
  bool inFrame_ = false;     // inside Step
  bool listsDirty_ = false;  // something was destroyed since the last compaction
  bool guiPassEnabled_ = true;
};

template <typename T>
T* Engine::FindObjectOfType() const {
  for (auto& go : gameObjects_)
    if (go && go->alive() && go->activeInHierarchy())
      if (T* t = go->GetComponent<T>()) return t;
  return nullptr;
}

template <typename T>
std::vector<T*> Engine::FindObjectsOfType() const {
  std::vector<T*> out;
  for (auto& go : gameObjects_)
    if (go && go->alive() && go->activeInHierarchy())
      for (T* t : go->GetComponents<T>()) out.push_back(t);
  return out;
}

}  // namespace eng
