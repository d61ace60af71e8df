#pragma once
// The character shader set, in pairs of a plain shader and its graph variant, by name.
#include <string>

struct CharacterShaders {
  std::string bloodSplatterable = "BloodSplatterable";
  std::string bloodSplatterableSG = "BloodSplatterableSG";
  std::string bloodSplatterableWithOutlines = "BloodSplatterableWithOutlines";
  std::string bloodSplatterableWithOutlinesSG = "BloodSplatterableWithOutlinesSG";
  std::string unshadedAlpha = "UnshadedAlpha";
  std::string unshadedAlphaSG = "UnshadedAlphaSG";
  std::string unshadedAlphaWithoutEmission = "UnshadedAlphaWithoutEmission";
  std::string unshadedAlphaWithoutEmissionSG = "UnshadedAlphaWithoutEmissionSG";
  std::string unshadedAlphaWithOutlines = "UnshadedAlphaWithOutlines";
  std::string unshadedAlphaWithOutlinesSG = "UnshadedAlphaWithOutlinesSG";
};
