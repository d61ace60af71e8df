#pragma once
// What the game core sees of a renderer: its shared materials (the asset's, seen by every user)
// and, for a skinned model, its own instance materials.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

struct Material {
  std::string shader;
  std::map<std::string, hv::Color> colors;
  std::string name;
  std::map<std::string, float> floats;
  std::set<std::string> keywords;
  std::map<std::string, std::string> tags;
};

class MaterialRenderer : public hv::Component {
 public:
  bool skinned = false;
  std::vector<std::shared_ptr<Material>> sharedMaterials;

  // This renderer's own copies, made from the shared materials on first use.
  std::vector<std::shared_ptr<Material>>& materials() {
    if (!instanced_) {
      instanced_ = true;
      instances_.clear();
      for (auto& m : sharedMaterials) instances_.push_back(std::make_shared<Material>(m ? *m : Material{}));
    }
    return instances_;
  }

 private:
  bool instanced_ = false;
  std::vector<std::shared_ptr<Material>> instances_;
};
