#pragma once
// A layered state machine driving a character or prop: parameters, states with clips, events
// sent to the object's components at clip times, cross-fades, layer weights, look-at data for
// the renderer and, when a bone clip library is given, the bone rotations of the model.
//
// Each frame (from the animation system, after updates and routines) every layer first takes
// at most one transition whose conditions hold (any-state transitions first), then advances its
// state (and the state it fades into) by the frame's time times `speed`, collecting the events
// the playheads passed: each event fires once per pass, a looping clip's once per loop, and an
// event at 0 fires on the first step after the state was entered. Events of a layer with weight
// 0 are not sent (the first layer always counts as 1). Events go out after every layer moved,
// in layer order, through GameObject::sendMessage; their handlers may change the animator,
// which takes effect from then on.
//
// Choices where a state machine could go either way:
// - play() of the state already current keeps its time unless a normalized time is given;
//   crossFade() toward the current state (not fading) or toward the state being faded into
//   does nothing, so code may repeat a cross-fade every frame without freezing the clip.
// - An ongoing transition is not interrupted by other transitions, only by play/crossFade.
// - While disabled nothing advances; unless keepStateOnDisable is set, disabling resets the
//   parameters, states and weights to the controller's defaults.
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/anim/AnimationClipLibrary.h"
#include "platform/anim/AnimatorController.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace hv {

enum class AnimatorCullingMode { AlwaysAnimate, CullCompletely };
enum class AnimatorUpdateMode { Normal, UnscaledTime };

struct AnimatorStateInfo {
  std::string name;
  std::string clip;
  int stateIndex = -1;  // -1: none (no controller, or no next state)
  double time = 0;      // seconds into the clip, unwrapped like normalizedTime
  float normalizedTime = 0;  // grows past 1: its whole part counts the completed loops
  float length = 0;
  bool loop = false;
  std::string tag;
  bool isName(std::string_view n) const { return stateIndex >= 0 && name == n; }
  bool isTag(std::string_view t) const { return stateIndex >= 0 && tag == t; }
};

// What the renderer needs to turn the head and upper body toward a point; set during the
// animator's look-at step ("OnAnimatorIK"), cleared before it each frame.
struct AnimatorLookAt {
  bool active = false;
  Vec3 position;
  float weight = 0;
  float bodyWeight = 0;
  float headWeight = 1;
  float eyesWeight = 0;
  float clampWeight = 0.5f;
};

class Animator : public Component {
 public:
  // play(): keep the time of a state that is already current.
  static constexpr float kKeepTime = std::numeric_limits<float>::quiet_NaN();
  static constexpr const char* kIkMessage = "OnAnimatorIK";

  // ---- controller ----------------------------------------------------------------------
  void setController(std::shared_ptr<const AnimatorController> c);
  // Loads through Resources ("Animators/Player"); false, with the error logged, when it fails.
  bool loadController(const std::string& resourcePath);
  const std::shared_ptr<const AnimatorController>& controller() const { return controller_; }
  bool hasController() const { return controller_ != nullptr; }
  // Back to the default parameters, states and layer weights.
  void rebind();

  // ---- parameters ----------------------------------------------------------------------
  // Unknown names and wrong types are refused with one warning per name.
  void setBool(std::string_view name, bool v);
  bool getBool(std::string_view name) const;
  void setInteger(std::string_view name, int v);
  int getInteger(std::string_view name) const;
  void setFloat(std::string_view name, float v);
  float getFloat(std::string_view name) const;
  void setTrigger(std::string_view name);
  void resetTrigger(std::string_view name);
  bool isTriggerSet(std::string_view name) const;
  bool hasParameter(std::string_view name) const;
  // For a parameter set every frame: its index, found once (-1, warned as the setters warn,
  // when there is none of that type), then set by index. An index depends on the controller
  // alone and holds while controller() stays the same.
  int parameterId(std::string_view name, AnimatorParameterType type) const { return param(name, type); }
  void setBoolAt(int id, bool v) {
    if (id >= 0) params_[static_cast<std::size_t>(id)].b = v;
  }

  // ---- states --------------------------------------------------------------------------
  // layer -1: the first layer that has a state of that name. Unknown states log a warning.
  void play(std::string_view state, int layer = -1, float normalizedTime = kKeepTime);
  void crossFade(std::string_view state, float normalizedDuration, int layer = -1, float normalizedOffset = 0);
  void crossFadeInFixedTime(std::string_view state, float seconds, int layer = -1, float offsetSeconds = 0);
  AnimatorStateInfo currentState(int layer = 0) const;
  AnimatorStateInfo nextState(int layer = 0) const;
  bool isInTransition(int layer = 0) const;
  float transitionProgress(int layer = 0) const;  // 0..1 while fading, else 0

  // ---- layers --------------------------------------------------------------------------
  int layerCount() const { return static_cast<int>(layers_.size()); }
  int layerIndex(std::string_view name) const;
  float layerWeight(int layer) const;
  void setLayerWeight(int layer, float w);  // clamped to 0..1; the first layer stays 1

  // ---- playback ------------------------------------------------------------------------
  float speed() const { return speed_; }
  void setSpeed(float s) { speed_ = s < 0 ? 0 : s; }
  AnimatorCullingMode cullingMode() const { return culling_; }
  void setCullingMode(AnimatorCullingMode m) { culling_ = m; }
  // The renderer says whether any of the model's meshes is on screen (headless: always).
  void setVisible(bool v) { visible_ = v; }
  bool visible() const { return visible_; }
  AnimatorUpdateMode updateMode() const { return updateMode_; }
  void setUpdateMode(AnimatorUpdateMode m) { updateMode_ = m; }
  bool keepStateOnDisable() const { return keepStateOnDisable_; }
  void setKeepStateOnDisable(bool k) { keepStateOnDisable_ = k; }

  // ---- look-at -------------------------------------------------------------------------
  void setLookAtPosition(const Vec3& p);
  void setLookAtWeight(float weight, float bodyWeight = 0, float headWeight = 1, float eyesWeight = 0, float clampWeight = 0.5f);
  const AnimatorLookAt& lookAt() const { return lookAt_; }

  // ---- bone poses ----------------------------------------------------------------------
  void setClipLibrary(std::shared_ptr<const AnimationClipLibrary> lib);
  const std::shared_ptr<const AnimationClipLibrary>& clipLibrary() const { return library_; }
  // Runs each frame after the states moved and the library posed its bones, before the
  // look-at step: a renderer with its own skeletal clips poses the model here from
  // currentState/nextState/transitionProgress/layerWeight.
  using PoseHook = std::function<void(Animator&)>;
  void setPoseHook(PoseHook hook) { poseHook_ = std::move(hook); }

  // One frame; the animation system calls it with the frame's scaled and real times.
  void advance(float scaledDt, float unscaledDt);
  // For the animation system walking a school's animators: a frame mostly reads memory the
  // frame before left long behind (the animator itself, its layers, each bone's transform), so
  // it asks, a few animators ahead, for what this one's frame will read: first the animator
  // and where its plan lies, then its layers, parameters and the plan's list, then what the
  // list names. Each step reads only what the step before brought near. They change nothing,
  // and what they ask for may be stale: asking is all they do.
  void prefetchPlan() const {
    const char* self = reinterpret_cast<const char*>(this);
    for (std::size_t at = 0; at < sizeof(Animator); at += 64) __builtin_prefetch(self + at);
  }
  void prefetchPlanList() const {
    // The object's flags, asked for before anything else: three lines from its start reach
    // them wherever it falls.
    const char* owner = reinterpret_cast<const char*>(&gameObject());
    for (std::size_t at = 0; at < 192; at += 64) __builtin_prefetch(owner + at);
    prefetchRange(layers_.data(), layers_.size() * sizeof(LayerRun));
    prefetchRange(params_.data(), params_.size() * sizeof(ParamValue));
    prefetchRange(stateClips_.data(), stateClips_.size() * sizeof(stateClips_[0]));
    prefetchRange(plan_.lines.data(), plan_.lines.size() * sizeof(const char*));
  }
  void prefetchPose() const {
    for (const char* line : plan_.lines) __builtin_prefetch(line);
  }
  // Every line of those bytes.
  static void prefetchRange(const void* at, std::size_t bytes) {
    const char* first = reinterpret_cast<const char*>(reinterpret_cast<std::uintptr_t>(at) & ~std::uintptr_t{63});
    for (const char* line = first; line < static_cast<const char*>(at) + bytes; line += 64) __builtin_prefetch(line);
  }

  void onEnable() override;
  void onDisable() override;

 private:
  struct Playhead {
    int state = -1;
    double time = 0;      // unwrapped clip seconds
    double lastFrom = 0;  // the interval of the last step, for exit times
    double lastTo = 0;
    bool fresh = true;    // not stepped since entered: events at the start time still due
  };
  struct LayerRun {
    Playhead current;
    Playhead next;  // state < 0: no transition
    double fadeElapsed = 0;
    double fadeDuration = 0;
    float weight = 1;
    // Set when the last look for a way out found no transition whose conditions hold, in
    // state `quietState` with the parameters at `quietVersion`.
    bool quiet = false;
    int quietState = -1;
    std::uint64_t quietVersion = 0;
  };
  struct ParamValue {
    bool b = false;
    int i = 0;
    float f = 0;
  };

  int param(std::string_view name, AnimatorParameterType type) const;
  void setParam(int i, bool b, int n, float f);
  void warnOnce(std::string_view name, const char* what) const;
  int resolveLayer(std::string_view state, int layer, int& stateIndex) const;
  void enter(Playhead& p, int layer, int state, double time) const;
  bool conditionsHold(const AnimatorTransitionPlan& t) const;
  bool exitTimeReached(const AnimatorTransition& t, int layer, const Playhead& p) const;
  void startTransition(int layer, const AnimatorTransition& t);
  void beginFade(int layer, int state, double seconds, double startTime);
  void stepLayer(int layer, double dt, std::vector<const AnimationEvent*>& events);
  void stepPlayhead(int layer, Playhead& p, double dt, bool collect, std::vector<const AnimationEvent*>& events);
  double stateSpeed(int layer, int state) const;
  AnimatorStateInfo info(int layer, const Playhead& p) const;
  struct alignas(64) BoneBinding {
    // What posing reads and writes each frame comes first, so a bone's pose sits in as few
    // cache lines as the frame's passes over the bones can get.
    Transform* live = nullptr;
    // The pose being built: what goes to setLocalRotation at the end, and what the transform
    // would then hold, worked out only when a layer above reads it.
    Quat raw;
    // The last rotation given to setLocalRotation and what the transform stored from it (while
    // a plan poses the bone, the plan keeps these, and hands them back when it is dropped).
    Quat written;
    Quat writtenStored;
    bool writtenKnown = false;
    bool storedKnown = false;
    Quat stored;
    Quat rest;        // the bone's local rotation when first found, what no layer posing it means
    Quat restStored;  // the rest as the bone's transform keeps it (setLocalRotation normalizes)
    // Per pose (by poseStamp_): whether the bone was looked at, the transform found then, and
    // whether a layer's clip drives it.
    std::uint32_t resolvedAt = 0;
    std::uint32_t touchedAt = 0;
    std::uint64_t liveAt = 0;  // the engine's count of destroyed objects when `live` was found
    std::string name;
    Ref<GameObject> object;
  };
  // A clip's tracks as bone slots, worked out the first time the clip plays here: per-frame
  // posing then works by index instead of by name.
  struct ClipBinding {
    std::vector<int> trackSlots;  // the slot of each track's bone
    std::vector<int> firstTrack;  // by slot: the clip's first track for that bone, -1 for none
  };
  // A state's clip in the library and its binding, looked up the first time the state poses.
  struct StateClip {
    bool known = false;
    const BoneClip* clip = nullptr;
    const ClipBinding* binding = nullptr;
  };
  struct LayerPose {
    float weight;
    const BoneClip* from;
    const ClipBinding* fromSlots;
    float fromTime;
    const BoneClip* to;  // null unless fading
    const ClipBinding* toSlots;
    float toTime;
    float fade;
    bool fading;
  };
  // What one layer does to one bone: the tracks it samples (null: what lies beneath).
  struct PoseStep {
    std::uint32_t pose;  // in poses_
    // Where the last sample of each track started its search (BoneTrack::sample): the frame
    // after mostly blends the same keys. In what would otherwise be padding.
    std::uint16_t fromKey;
    std::uint16_t toKey;
    const BoneTrack* from;
    const BoneTrack* to;
  };
  // One bone of a plan, in the order the pose sets them: everything a frame reads to pose a
  // held bone (one that keeps its pose) sits in these few bytes, side by side with the plan's
  // other bones, so posing streams through one array instead of each bone's binding. While the
  // plan is in use it, not the binding, keeps what the bone's last write was (see PlannedRest).
  struct PlannedBone {
    Transform* live;
    // The transform's own change stamp when it was last seen holding what the last write
    // stored, with the clock read right after (0: not seen so). While the stamp stays, nothing
    // changed the transform since, so a held bone needs no look at its rotation.
    std::uint64_t seenAt;
    std::uint32_t first;  // its steps in `steps`
    std::uint16_t count;
    // Whether every step holds a clip's single key at full weight without a fade, so the pose
    // comes out the same whatever the times (and that pose is `PlannedRest::pose`).
    bool held;
    // Whether a write was made at all; for a held bone, also that it gave the held pose.
    bool known;
  };
  // What a bone of a plan reads when it is posed anew or written again, beside the plan: one
  // cache line per bone.
  struct alignas(64) PlannedRest {
    Quat pose;           // a held bone: its pose; any other: its rest
    Quat restStored;     // the rest as the transform keeps it
    Quat written;        // the last rotation given to setLocalRotation (not kept for a held bone)
    Quat writtenStored;  // what the transform stored from the last write
  };
  // The work of a pose laid out bone by bone, kept while the layers play the same clips in the
  // same way (fading or not, at full weight or not) and no object was destroyed: the frames in
  // between pose the same bones through the same steps, and only the times and blends move.
  struct PosePlan {
    bool valid = false;
    // The bones' last writes are kept in `bones`/`rests`, not in their bindings, until a pose
    // made without the plan hands them back.
    bool holdsWrites = false;
    std::uint64_t destroyedAt = 0;
    std::vector<LayerPose> shape;     // the poses it was made for (times and blends aside)
    std::vector<PlannedBone> bones;
    std::vector<PlannedRest> rests;   // by bone, as `bones`
    std::vector<int> slots;           // by bone, as `bones`: its binding
    std::vector<PoseStep> steps;
    std::vector<const char*> lines;   // what posing them reads: the plan and the transforms
  };
  // The pose being built for one bone, out of the binding when a plan poses it.
  struct BonePose {
    Quat raw;
    Quat stored;
    bool storedKnown = false;
  };
  void applyPoses();
  BoneBinding* bone(int slot);
  Transform* liveBone(int slot);
  void poseBone(const LayerPose& p, int slot);
  template <class Bone>
  static void blend(Bone& b, const LayerPose& p, const BoneTrack* from, const BoneTrack* to, std::uint16_t& fromKey,
                    std::uint16_t& toKey);
  bool planFits() const;
  void makePlan();
  void posePlanned();
  void returnPlanWrites();
  int slotOf(const std::string& name);
  const ClipBinding& bindingOf(const BoneClip& clip);
  // Looked up once per state; every frame after finds it here.
  const StateClip& stateClip(int layer, int state) {
    if (!stateClips_.empty())
      if (const StateClip& sc = stateClips_[static_cast<std::size_t>(layer)][static_cast<std::size_t>(state)]; sc.known) return sc;
    return findStateClip(layer, state);
  }
  const StateClip& findStateClip(int layer, int state);

  std::shared_ptr<const AnimatorController> controller_;
  std::shared_ptr<const AnimationClipLibrary> library_;
  PoseHook poseHook_;
  std::vector<ParamValue> params_;
  std::uint64_t paramsVersion_ = 0;  // counts the changes of params_
  std::vector<LayerRun> layers_;
  std::vector<BoneBinding> bones_;  // by slot
  std::unordered_map<std::string, int> boneSlots_;
  std::unordered_map<const BoneClip*, ClipBinding> clipBindings_;
  std::size_t clipsBound_ = 0;  // the library's size when the clip bindings were made
  std::vector<std::vector<StateClip>> stateClips_;  // by layer and state
  std::vector<int> posed_;      // the slots the last pose set
  std::vector<int> touched_;    // the slots this pose sets (kept to reuse its memory)
  std::vector<LayerPose> poses_;
  PosePlan plan_;
  std::uint32_t poseStamp_ = 0;
  std::uint64_t destroyedSeen_ = 0;  // the engine's count of destroyed objects at this pose
  mutable std::set<std::string, std::less<>> warned_;
  AnimatorLookAt lookAt_;
  float speed_ = 1;
  AnimatorCullingMode culling_ = AnimatorCullingMode::AlwaysAnimate;
  AnimatorUpdateMode updateMode_ = AnimatorUpdateMode::Normal;
  bool visible_ = true;
  bool keepStateOnDisable_ = false;
  bool registered_ = false;
};

}  // namespace hv
