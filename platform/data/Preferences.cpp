// Minimal stand-in until the stored-data work lands.
#include "platform/data/Preferences.h"
namespace hv {
Preferences::Preferences(std::string p) : path_(std::move(p)) {}
Preferences::~Preferences() = default;
int Preferences::getInt(const std::string& k, int f) const { auto it = values_.find(k); return it != values_.end() && std::holds_alternative<int>(it->second) ? std::get<int>(it->second) : f; }
float Preferences::getFloat(const std::string& k, float f) const { auto it = values_.find(k); return it != values_.end() && std::holds_alternative<float>(it->second) ? std::get<float>(it->second) : f; }
std::string Preferences::getString(const std::string& k, const std::string& f) const { auto it = values_.find(k); return it != values_.end() && std::holds_alternative<std::string>(it->second) ? std::get<std::string>(it->second) : f; }
void Preferences::setInt(const std::string& k, int v) { values_[k] = v; }
void Preferences::setFloat(const std::string& k, float v) { values_[k] = v; }
void Preferences::setString(const std::string& k, const std::string& v) { values_[k] = v; }
bool Preferences::hasKey(const std::string& k) const { return values_.count(k) > 0; }
void Preferences::deleteKey(const std::string& k) { values_.erase(k); }
void Preferences::deleteAll() { values_.clear(); }
bool Preferences::save() { return true; }
void Preferences::load() {}
}  // namespace hv
