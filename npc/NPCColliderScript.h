#pragma once
// An NPC's sight, on the vision volume the NPC builds on its first frame: a trigger capsule
// whose centre lies 7.5 m ahead, so that a sphere of 7.65 m around it reaches from 0.15 m behind
// the NPC to 15.15 m ahead. Every 0.25 s of game time a pass looks, in a fixed order, for bodies,
// blood and the player, and starts at most one reaction: bodies, blood and crimes at once, the
// milder sights (an armed, bloody, strange or trespassing player) through the NPC's detection
// arrow. It also answers whether the player is in sight and whether a point can be seen.
#include <memory>
#include <string>
#include <vector>

#include "core/GameServices.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"
#include "platform/physics/Layers.h"

namespace hv {
class Collider;
class GameObject;
class Material;
class MeshRenderer;
class Transform;
}  // namespace hv
class DetectionArrow;
class Interactable;
class InteractionScript;
class PoliceInvestigationScript;

class NPCColliderScript : public hv::Component {
 public:
  // The volume: a capsule twice the radius across and the depth long, its centre half the depth
  // ahead of the NPC; the eyes stand this high over the NPC's feet.
  static constexpr float kVolumeRadius = 5.0f;
  static constexpr float kVolumeDepth = 15.0f;
  static constexpr float kEyesHeight = 1.5f;
  static constexpr float kPassSeconds = 0.25f;
  // The line test's ray starts this far above the eyes and looks only for structures.
  static constexpr float kLineTestRaise = 1.0f;
  static constexpr hv::LayerMask kLineTestMask = hv::LayerMask::ofLayer(hv::Layers::kStructure);
  static constexpr float kNearACorpseRadius = 8.0f;
  static constexpr float kBloodRadius = 7.5f;
  static constexpr int kBufferSize = 25;

  hv::Ref<Interactable> interactable;
  hv::Ref<InteractionScript> interactionScript;
  hv::Ref<hv::GameObject> cam;
  hv::Ref<hv::GameObject> eyesTransform;
  std::string detectionArrowPrefab;
  hv::Ref<hv::GameObject> detectionArrowParent;
  hv::Ref<DetectionArrow> detectionArrow;
  hv::Ref<hv::MeshRenderer> meshRenderer;
  hv::Ref<PoliceInvestigationScript> policeInvestigationScript;
  std::string corpseTag = "Corpse";
  std::string playerTag = "Player";
  std::string bloodTag = "Blood";
  float detectRadius = 7.65f;
  std::vector<hv::Collider*> npcsVisibleObjectsBuffer = std::vector<hv::Collider*>(kBufferSize, nullptr);
  // Layers 8, 16 and 22: the player and burning bodies, blood pools, lying bodies.
  hv::LayerMask layerMaskDetectFilter{4260096u};
  hv::WaitSeconds waitFourthSecond{kPassSeconds};

  // The see-through look of a volume in the developer view (the hub gives each NPC one).
  static std::shared_ptr<hv::Material> DeveloperViewMaterial();
  // The NPC's vision volume, its eyes and this component, made once while it lives and has none.
  static NPCColliderScript* BuildVisionVolume(Interactable& npc);

  void start() override;

  hv::Routine NPCVision();
  void NPCVisionLoop();
  bool CheckIfTargetVisible(const hv::Transform& target) const;
  bool CheckIfTargetVectorVisible(const hv::Vec3& point) const;
  bool CheckIfPlayerIsInSight();
  // The last collider of the tag in buffer order around the volume's centre, or none.
  hv::Collider* IsSpecificColliderAround(const std::string& tag) { return IsSpecificColliderAround(tag, detectRadius); }
  hv::Collider* IsSpecificColliderAround(const std::string& tag, float radius);
  // The first collider of the tag in buffer order that also passes the line test, or none: one
  // seen body or pool is never hidden by another behind a wall.
  hv::Collider* DoesSeeAnyColliderWithTag(const std::string& tag, float radius);
  bool CheckIfPlayerIsNearACorpse();
  void ToggleVisibility();
  void SetSenpaiArrow();

  // What the player is doing, read from the player's components now.
  bool IsPlayerCommittingCrime() const;
  bool IsPlayerSuspicious() const;
  bool AreThereCorpsesOnGround();
  bool IsThereBloodOnGround();

 private:
  struct PlayerState {
    bool caught = false, armed = false, visiblyArmed = false, bloody = false, insane = false, trespassing = false;
  };
  PlayerState Player() const;
  hv::Transform* PlayerTransform() const;
  PoliceInvestigationScript* Registry();
  // Fills the buffer from a sphere around the volume's centre; a full buffer grows once and the
  // overlap is repeated, so no collider falls out. Returns how many slots hold a collider.
  int Overlap(float radius);
  bool LineTestFrom(const hv::Vec3& eyes, const hv::Vec3& target) const;
  void BloodSighting(hv::Collider& pool);
  void PlayerInSightBooleanCheck();
  // A reaction at once, or one handed to the arrow (which decides whether it starts).
  void StartReaction(SightReaction r, hv::GameObject* finding = nullptr);
  void HandToArrow(SightReaction r);
};
