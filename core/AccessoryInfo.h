#pragma once
// A wearable for the player's head: where it sits, the resource it is re-created from in later
// scenes ("Accessories/" + name), and the object to attach when it was picked up in a scene.
#include <string>

enum class AccessoryType { HeadAccessory = 0, FaceAccessory = 1 };

struct AccessoryInfo {
  AccessoryType typeOfAccessory = AccessoryType::HeadAccessory;
  std::string accessoryResourceName;
  // Template of the accessory's own object; empty to load it by its resource name.
  std::string accessoryPrefab;
};
