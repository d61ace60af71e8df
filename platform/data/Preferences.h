#pragma once
// The key-value preference store, kept as one JSON file in the data folder. Saved on request
// and when the engine shuts down. A corrupt file (bad JSON, an entry of no known type, a number
// out of its type's range) is kept aside as "<file>.corrupt-N" with a warning and the defaults
// are used. A failed save is logged as an error.
#include <map>
#include <string>
#include <variant>

namespace hv {

class Preferences {
 public:
  explicit Preferences(std::string filePath);
  ~Preferences();

  int getInt(const std::string& key, int fallback = 0) const;
  float getFloat(const std::string& key, float fallback = 0.0f) const;
  std::string getString(const std::string& key, const std::string& fallback = "") const;
  void setInt(const std::string& key, int v);
  void setFloat(const std::string& key, float v);
  void setString(const std::string& key, const std::string& v);
  bool hasKey(const std::string& key) const;
  void deleteKey(const std::string& key);
  void deleteAll();
  bool save();
  void load();
  const std::string& filePath() const { return path_; }

 private:
  using Value = std::variant<int, float, std::string>;
  std::string path_;
  std::map<std::string, Value> values_;
  bool dirty_ = false;
  // The damaged file could not be kept aside: a save would destroy it.
  bool damagedInPlace_ = false;
};

}  // namespace hv
