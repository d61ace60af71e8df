#pragma once
// Hides its object's pieces (every mesh renderer under it) while the viewing camera is closer
// than `nearDistance` to any of them: a follow camera squeezed against its target by a wall
// would otherwise look out from inside the target's head. The pieces go all together, and
// still cast their shadows; they show again once the camera has backed off.
//
// It looks at where the camera is in the late update, so it must come after the camera brain
// that places the camera: put it on an object made after the camera's.
#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/render/MeshRenderer.h"

namespace hv {

class NearCameraHider : public Component {
 public:
  static constexpr float kShowAgainMargin = 0.05f;

  Ref<GameObject> viewer;     // the camera whose view is kept clear
  float nearDistance = 0.3f;  // metres from a piece's box

  // Shows or hides the pieces for a camera at `cameraPosition`.
  void apply(const Vec3& cameraPosition);
  bool isHidden(const MeshRenderer& r) const;
  int hiddenCount() const { return static_cast<int>(hidden_.size()); }

  void lateUpdate() override;
  void onDisable() override;

 private:
  struct Hidden {
    Ref<MeshRenderer> renderer;
    ShadowCasting shadows;  // what it had before it was hidden
  };
  void showAll();
  // The pieces under the object, gathered again only when its tree changed since.
  const std::vector<MeshRenderer*>& pieces();
  // Every transform from the pieces up to this object's, each once, parents before children:
  // the pieces' world matrices then cost one product per transform, not one per level of each
  // piece's walk to the root.
  struct Node {
    const Transform* transform;
    int parent;  // index in nodes_; -1 for this object's own transform
  };
  void gatherNodes();
  // True when no piece can be within `edge` of the camera, told from the nodes' local poses
  // alone: a cheap look that spares working out every piece's box while the camera is away.
  bool surelyFar(const Vec3& cameraPosition, float edge);
  // How far a node can carry a point, in this object's own frame: its origin lies within
  // `offset` of the own origin, and it stretches lengths by `stretch` at most.
  struct Reach {
    float offset, stretch;
  };
  std::vector<Hidden> hidden_;
  std::vector<MeshRenderer*> pieces_;
  std::vector<Node> nodes_;
  std::vector<int> pieceNodes_;  // the node of each piece
  std::vector<Mat4> worlds_;     // each node's world matrix, worked out by the frame
  std::vector<Reach> reach_;     // each node's reach, worked out by the frame
  std::uint64_t piecesAt_ = 0;
  bool piecesKnown_ = false;
};

}  // namespace hv
