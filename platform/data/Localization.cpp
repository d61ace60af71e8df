// Minimal stand-in until the stored-data work lands.
#include "platform/data/Localization.h"
namespace hv {
Localization::Localization(std::string d) : dir_(std::move(d)) { locales_ = {{"en", "English"}}; }
bool Localization::selectLocale(const std::string&) { return true; }
bool Localization::selectIndex(int) { return true; }
int Localization::indexForLanguage(const std::string&) const { return 0; }
bool Localization::hasEntry(const std::string&, const std::string&) { return false; }
std::string Localization::get(const std::string&, const std::string& key) { return key; }
std::string Localization::format(const std::string&, const std::string& key, const std::vector<std::string>&) { return key; }
std::string Localization::fillArguments(const std::string& t, const std::vector<std::string>&) { return t; }
int Localization::addLocaleChangedListener(Listener l) { listeners_[nextListener_] = std::move(l); return nextListener_++; }
void Localization::removeLocaleChangedListener(int id) { listeners_.erase(id); }
const std::map<std::string, std::string>* Localization::table(const std::string&, const std::string&) { return nullptr; }
}  // namespace hv
