#pragma once
// Shows a face's expression weights on a procedural head. The proxy beside it on the model
// holds the weights ("Blink", "Joy", the vowels...); every late update, after the blinker and
// the game have set them, this moves, turns and squashes the eye, brow and mouth pieces away
// from the pose they were built in. Weights blend linearly from that pose, and with every
// weight at 0 the pieces are exactly as built. A model lacking some pieces (the distant model
// has no face at all) shows what it has and skips the rest.
#include <array>
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace hv {
class BlendShapeProxy;
class GameObject;
}  // namespace hv

namespace content::characters {

class FaceShapes : public hv::Component {
 public:
  enum class Piece { EyeLeft, EyeRight, BrowLeft, BrowRight, Mouth };
  static constexpr int kPieceCount = 5;
  // A fully closed eye keeps this share of its height, a line rather than nothing.
  static constexpr float kClosedEyeHeight = 0.08f;

  // The piece's name under the head bone ("Part_EyeLeft"...).
  static const char* pieceName(Piece p);

  // The weights to show; by default the proxy on this object, else the first one below it.
  void setFace(hv::BlendShapeProxy* face);
  // The piece this face moves, or null when the model has none.
  hv::GameObject* piece(Piece p);
  // Puts every piece where the current weights say; the late update calls it each frame, and
  // code that sets weights after the late updates may call it to show them at once.
  void apply();

  ~FaceShapes() override;
  void lateUpdate() override;
  void onDisable() override;

 private:
  // The presets the pieces follow, in the order their changes are summed.
  static constexpr int kWeightCount = 12;
  using Weights = std::array<float, kWeightCount>;

  struct Slot {
    hv::Ref<hv::GameObject> object;
    hv::Vec3 position, scale{1, 1, 1};
    hv::Quat rotation;
    // The local pose this face last gave the piece, as the transform stored it.
    bool shown = false;
    hv::Vec3 shownPosition, shownScale;
    hv::Quat shownRotation;
  };
  void capture();
  void restore();
  // The live object of each piece, looked up again only once some object was destroyed.
  const std::array<hv::GameObject*, kPieceCount>& livePieces();
  hv::BlendShapeProxy* face();
  Weights weights();

  std::array<Slot, kPieceCount> slots_{};
  hv::Ref<hv::BlendShapeProxy> face_;
  bool captured_ = false;
  std::array<hv::GameObject*, kPieceCount> live_{};
  bool liveKnown_ = false;
  std::uint64_t liveAt_ = 0;  // the engine's count of destroyed objects when live_ was made
  // The weights the pieces were last put to, valid while `weightsShown_`.
  Weights shownWeights_{};
  bool weightsShown_ = false;

  // The engine's faces in the order their late updates run, for asking ahead for what the next
  // ones will read (see lateUpdate): this face's place there, once its late update ran.
  struct Order;
  Order* order_ = nullptr;
  std::size_t orderAt_ = 0;
  bool linesStale_ = true;  // what this face reads moved since its place listed it
  void enterOrder();
  void leaveOrder();
  void listLines();
};

}  // namespace content::characters
