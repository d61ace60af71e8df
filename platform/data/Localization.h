#pragma once
// Localized string tables: one JSON object of key -> text per table and locale, under
// content/strings/<table>/<locale code>.json. Arguments "{0}", "{1}" are filled in order.
// A missing key returns the key itself and warns once.
#include <fmt/format.h>

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace hv {

struct Locale {
  std::string code;  // "en"
  std::string name;  // "English"
};

class Localization {
 public:
  // A string table bigger than this is damage, not text.
  static constexpr std::uint64_t kMaxTableBytes = 4u << 20;

  explicit Localization(std::string stringsDir);

  // The locales in their fixed order.
  const std::vector<Locale>& locales() const { return locales_; }
  int selectedIndex() const { return selected_; }
  const Locale& selected() const { return locales_[selected_]; }
  bool selectLocale(const std::string& code);
  bool selectIndex(int index);
  // Index of the locale for a system language name ("English"); 0 when unknown.
  int indexForLanguage(const std::string& languageName) const;

  bool hasEntry(const std::string& table, const std::string& key);
  // The entry in the selected locale, falling back to English; the key when missing.
  std::string get(const std::string& table, const std::string& key);
  // With numbered arguments "{0}", "{1}", ...
  std::string format(const std::string& table, const std::string& key, const std::vector<std::string>& args);
  template <class... A>
  std::string formatArgs(const std::string& table, const std::string& key, const A&... args) {
    return format(table, key, {fmt::format("{}", args)...});
  }
  // Fills "{0}", "{1}" in any text; unknown or malformed placeholders are left as they stand.
  static std::string fillArguments(const std::string& text, const std::vector<std::string>& args);

  using Listener = std::function<void()>;
  int addLocaleChangedListener(Listener l);
  void removeLocaleChangedListener(int id);

 private:
  const std::map<std::string, std::string>* table(const std::string& table, const std::string& code);
  std::string dir_;
  std::vector<Locale> locales_;
  int selected_ = 0;
  std::map<std::string, std::map<std::string, std::string>> cache_;  // "table/code" -> entries
  std::set<std::string> missingWarned_;
  std::set<std::string> brokenTables_;  // missing or unreadable, already reported once
  std::map<int, Listener> listeners_;
  int nextListener_ = 1;
};

}  // namespace hv
