/*
 * Runs the game frame by frame and owns its objects. Step goes through fixed phases: time, input,
 * Start and Update hooks, routines, physics, ticking, GUI, drawing, then deferred destroys and
 * scene changes. Hooks may create or destroy objects while a pass runs, so the passes use index
 * loops, and a destroyed entry keeps its memory until EndOfFrame, where CompactLists drops it from
 * the lists before the graveyards free it. Register enters new components in those lists, and
 * construction scopes hold back Awake until a template or scene is configured.
 */
#include "platform/engine/engine.hpp"

#include <algorithm>
#include <chrono>
#include <exception>
#include <stdexcept>

#include "platform/engine/audio.hpp"
#include "platform/engine/camera.hpp"
#include "platform/engine/clock.hpp"
#include "platform/engine/gui.hpp"
#include "platform/engine/physics.hpp"
#include "platform/engine/settings.hpp"
#include "platform/engine/ui_components.hpp"

namespace eng {

namespace {

// Takes part in the frame: not destroyed, switched on, its object active.
template <typename C>
bool InPlay(const C* c) {
  return c && c->alive() && c->enabled && c->gameObject().activeInHierarchy();
}

}  // namespace

Engine::Engine()
    : clock_(std::make_unique<LocalClock>()),
      gui_(std::make_unique<Gui>()),
      audio_(std::make_unique<AudioListenerState>()) {
  services_.Put<Settings>(std::make_shared<MemorySettings>());
  routines_.SetErrorReport([this](const RoutineTask& t, const std::string& what) {
    std::string owner;
    // Looked up by id: an owner destroyed meanwhile gives null, and the message goes out without a
    // name.
    if (auto* c = dynamic_cast<Component*>(objects_.Get(t.owner))) owner = " of '" + c->gameObject().name + "'";
    log_.Error("Routine '" + (t.name.empty() ? std::string("(unnamed)") : t.name) + "'" + owner +
               " ended with an error: " + what);
  });
}

Engine::~Engine() {
  routines_.StopEverything();
  // Children go with their roots; destroy roots in reverse creation order.
  for (size_t i = gameObjects_.size(); i-- > 0;) {
    if (i >= gameObjects_.size()) continue;
    GameObject* go = gameObjects_[i].get();
    if (go && go->id().valid() && !go->transform().parent()) DestroyNow(*go);
  }
  graveyard_.clear();
  componentGraveyard_.clear();
}

Settings& Engine::settings() { return services_.Get<Settings>(); }

void Engine::SetSettings(std::unique_ptr<Settings> s) {
  if (s) services_.Put<Settings>(std::shared_ptr<Settings>(std::move(s)));
}

// --- the frame ---------------------------------------------------------------

void Engine::Step(float dt) {
  if (!(dt >= 0)) dt = 0;  // NaN and negative steps count as empty frames
  // With a maximum of 0.1, a stall of 2 seconds advances the game by 0.1; realtimeSinceStartup
  // below still counts the full 2.
  dt = std::min(dt, time_.maximumDeltaTime);
  inFrame_ = true;

  // 1. time
  time_.deltaTime = dt;
  time_.time += dt;
  time_.realtimeSinceStartup = std::chrono::duration<double>(std::chrono::steady_clock::now() - startedAt_).count();
  ++time_.frameCount;
  routines_.SetClock(time_.time, time_.frameCount);

  // 2. input
  input_.BeginFrame();
  // The UI goes first because the collider pass reads pointerOverUi_ to drop a press the UI took.
  ProcessPointerOnUi();
  ProcessPointerOnColliders();

  // 3. start, 4. update
  RunStarts();
  RunUpdates();

  // 5. routines
  services_.ForEachHook([this](EngineService& s) { s.BeforeRoutines(*this); });
  routines_.Pass(time_.time, time_.frameCount);

  // 6. physics, then ticking components
  RunPhysics();
  services_.ForEachHook([this, dt](EngineService& s) { s.Physics(*this, dt); });
  TickComponents(dt);

  // 7. gui
  if (guiPassEnabled_) RunGui();

  // 8. render
  if (renderer_) renderer_->Render(*this);

  // 9. end of frame
  EndOfFrame();
  inFrame_ = false;
}

template <typename F>
void Engine::ForEachBehaviour(F&& f) {
  // Index loop: hooks may create or destroy behaviours. Ones created during
  // the pass wait for the next frame.
  const size_t n = behaviours_.size();
  for (size_t i = 0; i < n; ++i) {
    Behaviour* b = behaviours_[i];
    // The state is tested at the moment of the call, so a behaviour destroyed or hidden by an
    // earlier one in the same pass is skipped.
    if (b && b->alive() && b->awoken_ && b->enabled_ && b->gameObject().activeInHierarchy()) f(*b);
  }
}

void Engine::RunStarts() {
  ForEachBehaviour([](Behaviour& b) {
    if (!b.started_) {
      b.started_ = true;
      b.Start();
    }
  });
}

void Engine::RunUpdates() {
  ForEachBehaviour([](Behaviour& b) {
    // A behaviour created by a Start hook has not started yet, so it waits for the next frame.
    if (b.started_) b.Update();
  });
  ForEachBehaviour([](Behaviour& b) {
    if (b.started_) b.LateUpdate();
  });
}

// Depth-first, parents before children, roots in creation order. The stack is filled in reverse so
// that the first is popped first: roots A (children B, C) and D come out as A, B, C, D.
// UiElementAt takes this as the drawing order.
std::vector<GameObject*> Engine::HierarchyOrder() const {
  std::vector<GameObject*> out;
  std::vector<const Transform*> stack;
  for (auto it = gameObjects_.rbegin(); it != gameObjects_.rend(); ++it)
    if (*it && (*it)->alive() && !(*it)->transform().parent()) stack.push_back(&(*it)->transform());
  while (!stack.empty()) {
    const Transform* t = stack.back();
    stack.pop_back();
    GameObject& go = t->gameObject();
    if (!go.alive() || !go.activeSelf()) continue;  // nor anything below it
    out.push_back(&go);
    const auto& ch = t->children();
    for (auto c = ch.rbegin(); c != ch.rend(); ++c) stack.push_back(*c);
  }
  return out;
}

UiElement* Engine::UiElementAt(Vec2 p) const {
  Vec2 size{static_cast<float>(screen_.width), static_cast<float>(screen_.height)};
  UiElement* top = nullptr;  // the last hit in drawing order is on top
  for (GameObject* go : HierarchyOrder()) {
    // On one object the control (button, drop-down) takes the press, not
    // the image it draws with.
    UiElement* hitHere = nullptr;
    for (UiElement* el : go->GetComponents<UiElement>()) {
      if (!el->enabled || !el->raycastTarget || !el->Contains(p, size)) continue;
      bool control = dynamic_cast<Button*>(el) || dynamic_cast<Dropdown*>(el);
      // The first hit on the object counts unless a later one is a control: an image followed by a
      // button gives the button. An object later in the order then replaces the result.
      if (!hitHere || control) hitHere = el;
      if (control) break;
    }
    if (hitHere) top = hitHere;
  }
  return top;
}

// Remembers in uiPressed_ what a press landed on, and turns the release into a click when it ends
// over the same button. uiPressed_ reads null once the element is destroyed, so a button that goes
// while held gets no click.
void Engine::ProcessPointerOnUi() {
  const UiPointer pointer = input_.uiPointer();
  const Vec2 p = pointer.position;
  Vec2 size{static_cast<float>(screen_.width), static_cast<float>(screen_.height)};
  if (pointer.down) {
    // An open drop-down list takes the next press wherever it lands.
    for (Dropdown* d : FindObjectsOfType<Dropdown>())
      if (d->isExpanded()) {
        d->PressAt(p, size);
        pointerOverUi_ = true;
        // The press belongs to the list, so a button beneath it must not get a click on release.
        uiPressed_.reset();
        return;
      }
    UiElement* el = UiElementAt(p);
    pointerOverUi_ = el != nullptr;
    uiPressed_ = el;
    if (auto* b = dynamic_cast<Button*>(el)) b->SetPressed(true);
    if (auto* d = dynamic_cast<Dropdown*>(el)) d->PressAt(p, size);
  } else if (!pointer.held && !pointer.up) {
    // Kept through the hold and the release, and cleared in the first frame with the pointer idle.
    pointerOverUi_ = false;
  }
  if (pointer.up) {
    if (auto* b = dynamic_cast<Button*>(uiPressed_.get())) {
      b->SetPressed(false);
      // A click is a release over the button the press began on.
      if (b->gameObject().activeInHierarchy() && b->Contains(p, size)) b->Click();
    }
    uiPressed_.reset();
  }
}

// Sends the press to the object hit and the release to that same object, wherever the pointer is
// by then.
void Engine::ProcessPointerOnColliders() {
  if (!input_.GetMouseButtonDown() && !input_.GetMouseButtonUp()) return;
  if (input_.GetMouseButtonDown() && pointerOverUi_) return;  // the UI took this press
  auto send = [](GameObject* go, bool down) {
    if (!go) return;
    for (Behaviour* b : go->GetComponents<Behaviour>())
      if (b->isActiveAndEnabled() && b->awoken_) down ? b->OnMouseDown() : b->OnMouseUp();
  };
  if (input_.GetMouseButtonDown()) {
    pointerPressed_.reset();
    // Cameras drawn last are on top: ask them first.
    auto cams = cameras();
    std::sort(cams.begin(), cams.end(), [](Camera* a, Camera* b) { return a->depth > b->depth; });
    for (Camera* cam : cams) {
      RaycastHit hit3, hit2;
      Ray ray = cam->ScreenPointToRay(input_.mousePosition());
      // The mask keeps objects this camera does not draw from being pressed through it.
      const bool got3 = Raycast(ray, hit3, cam->farClipPlane, cam->cullingMask);
      const bool got2 = Raycast2D(ray, hit2, cam->farClipPlane, cam->cullingMask);
      // The nearer of the two kinds takes the press.
      if (got3 || got2) {
        pointerPressed_ = (got3 && (!got2 || hit3.distance <= hit2.distance)) ? hit3.gameObject : hit2.gameObject;
        break;
      }
    }
    send(pointerPressed_.get(), true);
  }
  if (input_.GetMouseButtonUp()) {
    send(pointerPressed_.get(), false);
    pointerPressed_.reset();
  }
}

// Compares this frame's overlapping pairs with the last frame's: a pair new to the list gets an
// enter event, a pair gone from it an exit. Pairs are held as ids, so the list kept between frames
// cannot dangle when a collider is destroyed.
void Engine::RunPhysics() {
  // 2D triggers: overlaps between a trigger and any other 2D collider, rotation included.
  std::vector<std::pair<ObjectId, ObjectId>> now;
  // Only pairs with a trigger in them count; a scene of many solid shapes
  // and no trigger costs one pass.
  std::vector<Collider2D*> live;
  bool anyTrigger = false;
  for (Collider2D* c : colliders2D_)
    if (InPlay(c)) {
      live.push_back(c);
      anyTrigger = anyTrigger || c->isTrigger;
    }
  // With the list empty no pair is tested, but the code below still runs, so pairs from the frame
  // before get their exit.
  if (!anyTrigger) live.clear();
  for (size_t i = 0; i < live.size(); ++i) {
    Collider2D* a = live[i];
    // Starting at i + 1 meets a pair once, with the earlier registered collider first.
    // CompactLists keeps that order, so a pair reads the same from frame to frame; swapped ids
    // would look like an exit and an enter.
    for (size_t j = i + 1; j < live.size(); ++j) {
      Collider2D* b = live[j];
      if (!a->isTrigger && !b->isTrigger) continue;
      if (&a->gameObject() == &b->gameObject()) continue;
      if (Overlaps2D(*a, *b)) now.emplace_back(a->id(), b->id());
    }
  }
  auto contains = [](const auto& v, const std::pair<ObjectId, ObjectId>& p) {
    return std::find(v.begin(), v.end(), p) != v.end();
  };
  auto notify = [this](ObjectId aId, ObjectId bId, bool enter) {
    // A collider destroyed since then resolves to null, and its partner gets no exit event.
    auto* a = static_cast<Collider2D*>(objects_.Get(aId));
    auto* b = static_cast<Collider2D*>(objects_.Get(bId));
    if (!a || !b) return;
    Ref<Collider2D> ra(a), rb(b);
    for (Behaviour* beh : a->gameObject().GetComponents<Behaviour>())
      if (beh->isActiveAndEnabled() && rb) enter ? beh->OnTriggerEnter2D(*rb) : beh->OnTriggerExit2D(*rb);
    if (!ra || !rb) return;
    for (Behaviour* beh : rb->gameObject().GetComponents<Behaviour>())
      if (beh->isActiveAndEnabled() && ra) enter ? beh->OnTriggerEnter2D(*ra) : beh->OnTriggerExit2D(*ra);
  };
  auto before = std::move(triggerPairs_);
  // Stored before the hooks run, while both loops below walk local lists that a hook cannot reach.
  triggerPairs_ = now;
  for (auto& p : now)
    if (!contains(before, p)) notify(p.first, p.second, true);
  for (auto& p : before)
    if (!contains(now, p)) notify(p.first, p.second, false);
}

void Engine::TickComponents(float dt) {
  const size_t n = ticking_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = ticking_[i];
    // enabled is not tested here: a component that should rest while disabled has to look at it in
    // its own Tick.
    if (c && c->alive() && c->ticking_ && c->gameObject().activeInHierarchy()) c->Tick(dt);
  }
}

void Engine::RunGui() {
  GuiInput in;
  in.screenSize = {static_cast<float>(screen_.width), static_cast<float>(screen_.height)};
  const UiPointer pointer = input_.uiPointer();
  // Turns a y counted from the bottom into one counted from the top: at height 1080, y = 100
  // becomes 980.
  in.pointer = {pointer.position.x, static_cast<float>(screen_.height) - pointer.position.y};
  in.pointerDown = pointer.down;
  in.pointerHeld = pointer.held;
  in.pointerUp = pointer.up;
  in.typed = input_.inputString();
  in.backspace = input_.GetKeyDown(Key::Backspace) ? 1 : 0;
  in.enter = input_.GetKeyDown(Key::Return);
  gui_->BeginPass(in);
  ForEachBehaviour([](Behaviour& b) {
    if (b.started_) b.OnGUI();
  });
  gui_->EndPass();
}

void Engine::EndOfFrame() {
  // Deferred destroys whose moment has come.
  if (!pendingDestroys_.empty()) {
    // Taken out first, so a Destroy called from a hook during the loop joins the fresh list and
    // waits for the next frame instead of changing the one being walked.
    auto pending = std::move(pendingDestroys_);
    pendingDestroys_.clear();
    for (auto& p : pending) {
      if (!TimeReached(time_.time, p.at)) {
        pendingDestroys_.push_back(p);
        continue;
      }
      if (GameObject* go = p.obj.get())
        DestroyNow(*go);
      else if (Component* c = p.comp.get())
        DestroyComponentNow(*c);
    }
  }
  if (!pendingScene_.empty()) {
    // Emptied before the load so that a LoadScene called from an Awake in the new scene is kept,
    // to run at the end of the next frame.
    std::string name = std::move(pendingScene_);
    pendingScene_.clear();
    try {
      DoLoadScene(name);
    } catch (...) {
      // Logged by the load; the frame ends normally and the scene may exit again.
    }
    exitTaken_ = false;
  }
  // Must come before the graveyards are cleared: CompactLists reads the ids of destroyed entries,
  // whose memory the graveyards hold.
  CompactLists();
  services_.ForEachHook([this](EngineService& s) { s.EndOfFrame(*this); });
  graveyard_.clear();
  componentGraveyard_.clear();
  services_.ReleaseRetired();
}

void Engine::CompactLists() {
  if (!listsDirty_) return;
  listsDirty_ = false;
  // Destroyed entries are left in place (their ids read invalid) so that a
  // destroy costs nothing per list; they go here, before their memory does.
  auto gone = [](auto* p) { return p == nullptr || !p->id().valid(); };
  auto drop = [&](auto& v) { v.erase(std::remove_if(v.begin(), v.end(), gone), v.end()); };
  gameObjects_.erase(std::remove(gameObjects_.begin(), gameObjects_.end(), nullptr), gameObjects_.end());
  // DestroyNow finds an object's slot through this index, so it must be renewed whenever slots
  // shift.
  for (size_t i = 0; i < gameObjects_.size(); ++i) gameObjects_[i]->listIndex_ = i;
  drop(behaviours_);
  drop(ticking_);
  drop(cameras_);
  drop(colliders_);
  drop(colliders2D_);
}

// --- objects -----------------------------------------------------------------

GameObject& Engine::CreateGameObject(std::string name, Transform* parent) {
  auto go = std::make_unique<GameObject>(std::move(name));
  GameObject& ref = *go;
  ref.listIndex_ = gameObjects_.size();
  gameObjects_.push_back(std::move(go));
  Register(ref);
  if (parent) ref.transform().SetParent(parent, false);
  return ref;
}

void Engine::Register(GameObject& go) {
  go.engine_ = this;
  go.table_ = &objects_;
  go.id_ = objects_.Add(&go);
}

// The id, engine and lists are set before OnAttached, so that hook can already use them. A
// Behaviour then wakes now, at the end of the open construction scope, or, on an inactive object,
// when ActiveChanged reaches it. Other components are reported to the services instead.
void Engine::Register(Component& c) {
  c.engine_ = this;
  c.table_ = &objects_;
  c.id_ = objects_.Add(&c);
  if (c.ticking_) ticking_.push_back(&c);
  if (auto* cam = dynamic_cast<Camera*>(&c)) cameras_.push_back(cam);
  if (auto* col = dynamic_cast<Collider*>(&c)) colliders_.push_back(col);
  if (auto* col2 = dynamic_cast<Collider2D*>(&c)) colliders2D_.push_back(col2);
  if (auto* src = dynamic_cast<AudioSource*>(&c)) src->SetListener(audio_.get());
  c.OnAttached();
  // A component may have asked to tick only in OnAttached.
  if (c.ticking_ && (ticking_.empty() || ticking_.back() != &c) &&
      std::find(ticking_.begin(), ticking_.end(), &c) == ticking_.end())
    ticking_.push_back(&c);
  if (auto* b = dynamic_cast<Behaviour*>(&c)) {
    behaviours_.push_back(b);
    if (!constructionScopes_.empty())
      constructionScopes_.back().emplace_back(b);
    else if (c.gameObject().activeInHierarchy())
      Awaken(*b);
  } else {
    services_.ForEachHook([&c](EngineService& s) {
      if (c.alive()) s.ComponentAttached(c);
    });
  }
}

void Engine::Awaken(Behaviour& b) {
  if (b.awoken_ || !b.alive()) return;
  // Marked before Awake, so a call that comes back here from inside Awake returns at once.
  b.awoken_ = true;
  // Awake may destroy its own behaviour; the reference shows that before OnEnable is called.
  Ref<Behaviour> keep(&b);
  b.Awake();
  if (keep && b.enabled_ && b.gameObject().activeInHierarchy()) b.CallOnEnable();
}

// The count at entry lets the destructor tell its own failure from an exception already in flight:
// opened at 1 and closed at 1 it wakes its objects, closed at 2 it does not.
Engine::ConstructionScope::ConstructionScope(Engine& e) : e_(e), unwinding_(std::uncaught_exceptions()) {
  e_.constructionScopes_.emplace_back();
}

Engine::ConstructionScope::~ConstructionScope() {
  // Popped before anything wakes, so behaviours created in Awake go to the enclosing scope if
  // there is one, and otherwise wake straight away. A scope inside another wakes its own objects
  // when it ends, without waiting for the outer one.
  auto list = std::move(e_.constructionScopes_.back());
  e_.constructionScopes_.pop_back();
  // Left by an exception: what was half made stays asleep (its maker removes it).
  if (std::uncaught_exceptions() > unwinding_) return;
  for (auto& r : list)
    if (Behaviour* b = r.get(); b && b->gameObject().activeInHierarchy()) e_.Awaken(*b);
}

// Expects the switch to be made already, with wasActive holding the object's effective state from
// before. Under an inactive parent, switching a child leaves that state false and nothing is sent.
void Engine::ActiveChanged(GameObject& root, bool wasActive) {
  bool isActive = root.activeInHierarchy();
  if (wasActive == isActive) return;
  // Collect first: hooks may change the hierarchy.
  std::vector<Ref<Behaviour>> affected;
  std::vector<Ref<Component>> others;
  std::vector<Transform*> stack{&root.transform()};
  while (!stack.empty()) {
    Transform* t = stack.back();
    stack.pop_back();
    GameObject& go = t->gameObject();
    if (&go != &root && !go.activeSelf()) continue;  // its state does not change
    for (auto& c : go.components_) {
      if (!c->alive()) continue;
      if (auto* b = dynamic_cast<Behaviour*>(c.get()))
        affected.emplace_back(b);
      else
        others.emplace_back(c.get());
    }
    for (Transform* c : t->children()) stack.push_back(c);
  }
  // Plain components are told first, so OnEnable and OnDisable hooks run after them.
  for (auto& r : others) {
    if (Component* c = r.get()) c->OnActiveChanged(isActive);
    services_.ForEachHook([&r, isActive](EngineService& s) {
      if (Component* c = r.get()) s.ComponentActiveChanged(*c, isActive);
    });
  }
  for (auto& r : affected) {
    Behaviour* b = r.get();
    if (!b) continue;
    if (isActive) {
      if (!b->awoken_) {
        // Inside a construction scope it wakes with the scope's own objects,
        // once their configuration is in.
        if (constructionScopes_.empty())
          Awaken(*b);
        else
          constructionScopes_.back().emplace_back(b);
      } else if (b->enabled_) {
        b->CallOnEnable();
      }
    } else {
      // Hiding an object ends its behaviours' routines.
      routines_.StopAll(b->id());
      b->CallOnDisable();
    }
  }
}

// The scope delays Awake until build has configured the object, so Awake sees the template's
// values and the position given here rather than defaults.
GameObject& Engine::Instantiate(const Template& t, Vec3 position, Quat rotation, Transform* parent) {
  ConstructionScope scope(*this);
  GameObject& go = CreateGameObject(t.name + "(Clone)", parent);
  go.transform().SetPosition(position);
  go.transform().SetRotation(rotation);
  if (t.build) t.build(go);
  return go;
}

void Engine::RegisterTemplate(Template t) {
  std::string name = t.name;
  templates_[name] = std::move(t);
}

const Template* Engine::FindTemplate(std::string_view name) const {
  auto it = templates_.find(name);
  return it == templates_.end() ? nullptr : &it->second;
}

// A name with a slash is a path: A/B/C looks for an active root A and hands B/C to its transform,
// trying the next root named A if that fails. A plain name matches at any depth, the oldest object
// first.
GameObject* Engine::Find(std::string_view name) const {
  auto slash = name.find('/');
  if (slash != std::string_view::npos) {
    std::string_view rootName = name.substr(0, slash);
    for (auto& go : gameObjects_)
      if (go && go->alive() && !go->transform().parent() && go->name == rootName && go->activeInHierarchy())
        if (Transform* t = go->transform().Find(name.substr(slash + 1)); t && t->gameObject().activeInHierarchy())
          return &t->gameObject();
    return nullptr;
  }
  for (auto& go : gameObjects_)
    if (go && go->alive() && go->name == name && go->activeInHierarchy()) return go.get();
  return nullptr;
}

GameObject* Engine::FindWithTag(std::string_view tag) const {
  for (auto& go : gameObjects_)
    if (go && go->alive() && go->tag == tag && go->activeInHierarchy()) return go.get();
  return nullptr;
}

std::vector<GameObject*> Engine::FindGameObjectsWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  for (auto& go : gameObjects_)
    if (go && go->alive() && go->tag == tag && go->activeInHierarchy()) out.push_back(go.get());
  return out;
}

std::vector<GameObject*> Engine::AllObjects() const {
  std::vector<GameObject*> out;
  for (auto& go : gameObjects_)
    if (go && go->alive()) out.push_back(go.get());
  return out;
}

// Queues the object for EndOfFrame: at time 10 a delay of 2 is due at 12, and no delay is due at
// once. A delayed object stays unmarked while it waits, and !(delay > 0) treats NaN as no delay.
void Engine::Destroy(GameObject* obj, float delay) {
  if (!obj || !obj->alive()) return;
  if (!(delay > 0)) obj->pendingDestroy_ = true;
  pendingDestroys_.push_back({Ref<GameObject>(obj), {}, time_.time + (delay > 0 ? delay : 0)});
}

void Engine::Destroy(Component* c) {
  if (!c || !c->alive()) return;
  c->pendingDestroy_ = true;
  pendingDestroys_.push_back({{}, Ref<Component>(c), time_.time});
}

void Engine::DestroyImmediate(GameObject* obj) {
  if (obj && obj->id().valid()) DestroyNow(*obj);
}

void Engine::DestroyImmediate(Component* c) {
  if (c && c->id().valid()) DestroyComponentNow(*c);
}

void Engine::DestroyComponentNow(Component& c) {
  if (!c.id().valid()) return;
  if (auto* b = dynamic_cast<Behaviour*>(&c)) {
    routines_.StopAll(b->id());
    // A behaviour that never woke gets neither hook, so OnDestroy runs only where Awake was
    // called.
    if (b->awoken_) {
      b->CallOnDisable();
      b->OnDestroy();
    }
  } else {
    c.OnDetached();
    services_.ForEachHook([&c](EngineService& s) {
      if (c.id().valid()) s.ComponentDetached(c);
    });
  }
  // Done after the hooks, so they can still find the component by its id. The invalid id then
  // marks its list entries for CompactLists.
  objects_.Remove(c.id_);
  c.id_ = {};
  listsDirty_ = true;
  // The memory lives until the end of the frame: the caller may be running
  // inside one of the component's own hooks.
  auto& comps = c.gameObject().components_;
  for (auto& up : comps)
    if (up.get() == &c) {
      componentGraveyard_.push_back(std::move(up));
      break;
    }
  comps.erase(std::remove(comps.begin(), comps.end(), nullptr), comps.end());
}

// Destroys children from the last to the first, then the components in the same way, then the
// object itself. Both lists are read anew on each turn because hooks may change them.
void Engine::DestroyNow(GameObject& go) {
  if (!go.id().valid()) return;
  // Children first, deepest last-created first.
  while (!go.transform().children().empty()) {
    Transform* child = go.transform().children().back();
    DestroyNow(child->gameObject());
    // DestroyNow detaches the child; make sure of it so the loop always advances.
    if (!go.transform().children().empty() && go.transform().children().back() == child) child->DetachFromParent();
  }
  while (!go.components_.empty()) DestroyComponentNow(*go.components_.back());
  if (pointerPressed_.get() == &go) pointerPressed_.reset();
  go.transform().DetachFromParent();
  objects_.Remove(go.id_);
  go.id_ = {};
  listsDirty_ = true;
  // Moving the owner out leaves a null slot, so the indices of the other objects stay right until
  // CompactLists.
  if (go.listIndex_ < gameObjects_.size() && gameObjects_[go.listIndex_].get() == &go)
    graveyard_.push_back(std::move(gameObjects_[go.listIndex_]));
}

// The mark goes on the root, because DoLoadScene tests roots and takes their children with them.
void Engine::DontDestroyOnLoad(GameObject& obj) { obj.transform().root()->gameObject().persistent_ = true; }

// --- scenes --------------------------------------------------------------------

void Engine::RegisterScene(std::string name, SceneBuilder builder) {
  RegisterPreparedScene(std::move(name), [builder = std::move(builder)](Engine&) { return builder; });
}

void Engine::RegisterPreparedScene(std::string name, ScenePrepare prepare) {
  scenes_[std::move(name)] = std::move(prepare);
}

bool Engine::HasScene(std::string_view name) const { return scenes_.find(name) != scenes_.end(); }

void Engine::LoadScene(std::string_view name) {
  if (!HasScene(name)) {
    log_.Error("Scene '" + std::string(name) + "' couldn't be loaded because it has not been registered");
    return;
  }
  // The first request of a frame wins; repeats (a loading bar asking every
  // frame, two exits pressed together) load it once.
  if (pendingScene_.empty()) pendingScene_ = std::string(name);
}

// Unlike LoadScene it tells the caller whether the exit was accepted. exitTaken_ shuts out further
// exits until a load has been tried, so a failed load lets the scene exit again.
bool Engine::ExitScene(std::string_view name) {
  if (exitTaken_) {
    log_.Write("Scene '" + activeScene_ + "' is already leaving; the exit to '" + std::string(name) + "' is dropped");
    return false;
  }
  if (!HasScene(name)) {
    log_.Error("Scene '" + std::string(name) + "' couldn't be loaded because it has not been registered");
    return false;
  }
  exitTaken_ = true;
  LoadScene(name);
  return true;
}

void Engine::LoadSceneNow(std::string_view name) {
  if (inFrame_) {
    // Loading here would pull the object lists from under the running pass.
    log_.Warning("Scene '" + std::string(name) + "' is loaded at the end of the frame: LoadSceneNow was called inside one");
    LoadScene(name);
    return;
  }
  if (!HasScene(name)) {
    log_.Error("Scene '" + std::string(name) + "' couldn't be loaded because it has not been registered");
    return;
  }
  // This load replaces a request still waiting, which would otherwise swap the scene again at the
  // end of the next frame.
  pendingScene_.clear();
  exitTaken_ = false;
  try {
    DoLoadScene(std::string(name));
  } catch (...) {
    CompactLists();
    throw;
  }
  CompactLists();
}

static std::string ErrorText(const std::exception_ptr& e) {
  try {
    std::rethrow_exception(e);
  } catch (const std::exception& ex) {
    return ex.what();
  } catch (...) {
  }
  return "an unknown error";
}

// Runs in three steps: prepare, tear down, build. A failure in the first leaves the old scene
// running; a failure in the third leaves no active scene. Callers check HasScene beforehand, since
// the lookup is dereferenced directly.
void Engine::DoLoadScene(const std::string& name) {
  // 1. Prepare: everything that can fail, before the old scene is touched.
  SceneBuilder build;
  try {
    build = scenes_.find(name)->second(*this);
    if (!build) throw std::runtime_error("it has nothing to build");
  } catch (...) {
    log_.Error("Scene '" + name + "' couldn't be loaded: " + ErrorText(std::current_exception()) +
               (activeScene_.empty() ? "" : "; scene '" + activeScene_ + "' stays"));
    throw;
  }
  // 2. The old scene goes. Index loop: OnDestroy hooks may create objects.
  for (size_t i = gameObjects_.size(); i-- > 0;) {
    if (i >= gameObjects_.size()) continue;
    GameObject* go = gameObjects_[i].get();
    if (go && go->id().valid() && !go->transform().parent() && !go->persistent_) DestroyNow(*go);
  }
  // Queued destroys of persistent objects survive the change; those whose target has gone are
  // dropped.
  pendingDestroys_.erase(std::remove_if(pendingDestroys_.begin(), pendingDestroys_.end(),
                                        [](const PendingDestroy& p) { return !p.obj && !p.comp; }),
                         pendingDestroys_.end());
  pointerPressed_.reset();
  // No exits are sent; persistent colliders that still overlap get a new enter in the next physics
  // pass.
  triggerPairs_.clear();
  // 3. Build; the new objects wake together when it is done.
  const size_t firstNew = gameObjects_.size();
  try {
    // Declared inside the try, so on a failure its destructor has run, waking nothing, before the
    // catch block removes the objects.
    ConstructionScope scope(*this);
    build(*this);
  } catch (...) {
    // Nothing half-built stays: everything made since the build began goes, unwoken.
    for (size_t i = gameObjects_.size(); i-- > firstNew;)
      if (GameObject* go = i < gameObjects_.size() ? gameObjects_[i].get() : nullptr; go && go->id().valid())
        DestroyNow(*go);
    log_.Error("Scene '" + name + "' failed while it was being built: " + ErrorText(std::current_exception()));
    activeScene_.clear();
    throw;
  }
  // Set after the scope has closed, so Awake and OnEnable of the new objects run before the name
  // changes.
  activeScene_ = name;
  ++sceneLoads_;
}

// --- application events -------------------------------------------------------------

void Engine::SendApplicationPause(bool paused) {
  ForEachBehaviour([paused](Behaviour& b) { b.OnApplicationPause(paused); });
}

void Engine::SendApplicationQuit() {
  ForEachBehaviour([](Behaviour& b) { b.OnApplicationQuit(); });
}

// --- queries --------------------------------------------------------------------------

// Nearest hit among colliders of one kind (3D or 2D), within reach and mask.
template <typename C, typename MakeHit>
static bool NearestHit(const std::vector<C*>& colliders, const Ray& ray, float maxDistance, uint32_t layerMask,
                       RaycastHit& hit, MakeHit make) {
  bool found = false;
  float best = maxDistance;
  for (C* c : colliders) {
    if (!InPlay(c) || !LayerInMask(c->gameObject().layer, layerMask)) continue;
    float d;
    // best shrinks with each hit and limits the next test: with a reach of 100, hits at 40, 60 and
    // 25 leave 25. A tie keeps the earlier registered collider, and without a hit the caller's hit
    // is untouched.
    if (c->Raycast(ray, best, d) && (!found || d < best)) {
      found = true;
      best = d;
      hit = make(c, d);
    }
  }
  return found;
}

bool Engine::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, uint32_t layerMask) const {
  return NearestHit(colliders_, ray, maxDistance, layerMask, hit, [&](Collider* c, float d) {
    return RaycastHit{c, nullptr, &c->gameObject(), ray.GetPoint(d), d};
  });
}

bool Engine::Raycast2D(const Ray& ray, RaycastHit& hit, float maxDistance, uint32_t layerMask) const {
  return NearestHit(colliders2D_, ray, maxDistance, layerMask, hit, [&](Collider2D* c, float d) {
    return RaycastHit{nullptr, c, &c->gameObject(), ray.GetPoint(d), d};
  });
}

std::vector<Camera*> Engine::cameras() const {
  std::vector<Camera*> out;
  for (Camera* c : cameras_)
    if (InPlay(c)) out.push_back(c);
  return out;
}

Camera* Engine::mainCamera() const {
  Camera* best = nullptr;
  for (Camera* c : cameras()) {
    // The tag decides at once; otherwise the lowest depth wins, so depths 0, -1 and 2 give the
    // camera at -1. Without a camera in play the result is null.
    if (c->gameObject().tag == "MainCamera") return c;
    if (!best || c->depth < best->depth) best = c;
  }
  return best;
}

}  // namespace eng
