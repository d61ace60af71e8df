#pragma once
// One rigid piece of a procedural character's body, hung on a bone: its primitive, size and
// colour. It is what the renderer draws for that piece and what tests compare between looks.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"

namespace content::characters {

enum class PartShape { Box, Sphere, Capsule };

class BodyPart : public hv::Component {
 public:
  PartShape shape = PartShape::Box;
  hv::Vec3 size{0.1f, 0.1f, 0.1f};  // a capsule's length runs along its local Y
  hv::Color color{1, 1, 1, 1};
  bool nearOnly = false;  // the distant model goes without it (the face, the longer hair)
};

// The shader character materials start with: lit, and showing blood by "_Dirtiness".
inline constexpr const char* kCharacterShader = "bloodSplatterableSG";

// Makes `obj` a body piece: scales it so its unit primitive takes `size`, and gives it the
// record above and a character renderer whose root bone is `rootBone`.
void makeBodyPart(hv::GameObject& obj, PartShape shape, hv::Vec3 size, hv::Color color, hv::GameObject* rootBone);

}  // namespace content::characters
