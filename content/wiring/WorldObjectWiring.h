#pragma once
// The school's small world objects: the doors hung in the doorways (the classrooms' for
// everyone, three rooms upstairs locked by the keys their keepers carry), the indoor zones with
// the ambience loop that fades between them, and the falling leaves over the grounds. Runs
// once the player is placed, as the doors take its item list and the leaves its camera.
#include <optional>
#include <string>
#include <vector>

namespace hv {
class Engine;
class GameObject;
}  // namespace hv

class WorldObjectWiring {
 public:
  struct DoorPlace {
    const char* name;
    const char* doorway;  // the wall's doorway anchor
    float width;
    std::optional<int> keyItem;  // index into the hub's items: a locked door
  };
  static const std::vector<DoorPlace>& SchoolDoors();

  static void wire(hv::Engine& engine);
  // One door in a doorway anchor; the keyed one starts locked.
  static hv::GameObject* hangDoor(hv::Engine& engine, hv::GameObject& doorway, const DoorPlace& place);
};
