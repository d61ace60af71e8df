#include "platform/data/Localization.h"

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/data/Files.h"

namespace hv {
namespace {

constexpr int kEnglish = 0;

// Table names come from game code and data; anything that could leave the strings folder is
// refused instead of being read.
bool safeTableName(const std::string& table) {
  if (table.empty() || table.front() == '/') return false;
  if (table.find('\0') != std::string::npos || table.find('\\') != std::string::npos) return false;
  size_t start = 0;
  while (start <= table.size()) {
    size_t end = table.find('/', start);
    if (end == std::string::npos) end = table.size();
    std::string part = table.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

bool equalsIgnoreCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

Localization::Localization(std::string stringsDir)
    : dir_(std::move(stringsDir)),
      locales_{{"en", "English"}, {"de", "German"},  {"pt", "Portuguese"}, {"ru", "Russian"},
               {"es", "Spanish"}, {"th", "Thai"},    {"tr", "Turkish"},    {"uk", "Ukrainian"}} {}

bool Localization::selectLocale(const std::string& code) {
  for (size_t i = 0; i < locales_.size(); ++i) {
    if (locales_[i].code == code) return selectIndex(static_cast<int>(i));
  }
  return false;
}

bool Localization::selectIndex(int index) {
  if (index < 0 || index >= static_cast<int>(locales_.size())) return false;
  if (index == selected_) return true;
  selected_ = index;
  // A copy, so a listener may add or remove listeners while being told.
  auto listeners = listeners_;
  for (auto& [id, l] : listeners) {
    if (listeners_.count(id) && l) l();
  }
  return true;
}

int Localization::indexForLanguage(const std::string& languageName) const {
  // The system reports this one with its long-standing misspelling.
  if (equalsIgnoreCase(languageName, "Portugese")) return 2;
  for (size_t i = 0; i < locales_.size(); ++i) {
    if (equalsIgnoreCase(languageName, locales_[i].name)) return static_cast<int>(i);
  }
  return kEnglish;
}

const std::map<std::string, std::string>* Localization::table(const std::string& table, const std::string& code) {
  if (!safeTableName(table)) return nullptr;
  const std::string id = table + "/" + code;
  if (auto it = cache_.find(id); it != cache_.end()) return &it->second;

  // Cached even when missing or broken, so a bad file is reported once and not re-read per lookup.
  auto& entries = cache_[id];
  const std::string path = dir_ + "/" + id + ".json";
  std::string why;
  auto text = Files::readRegularFile(path, kMaxTableBytes, &why);
  if (!text) {
    if (why != Files::kNotFound) {
      Log::error("Localization: string table '{}' cannot be read: {}; table ignored", path, why);
      brokenTables_.insert(table);
    } else if (code == locales_[kEnglish].code) {
      // Every key falls back to English, so only a missing English table leaves keys without text.
      Log::warning("Localization: string table '{}' is missing; its keys show as written", path);
      brokenTables_.insert(table);
    }
    return &entries;
  }
  nlohmann::json doc = nlohmann::json::parse(*text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    Log::error("Localization: '{}' is not a JSON object of strings; table ignored", path);
    brokenTables_.insert(table);
    return &entries;
  }
  for (const auto& [key, v] : doc.items()) {
    if (v.is_string()) entries[key] = v.get<std::string>();
    else Log::warning("Localization: '{}' entry '{}' is not a string; ignored", path, key);
  }
  return &entries;
}

bool Localization::hasEntry(const std::string& tableName, const std::string& key) {
  for (int index : {selected_, kEnglish}) {
    const auto* entries = table(tableName, locales_[index].code);
    if (entries && entries->count(key)) return true;
  }
  return false;
}

std::string Localization::get(const std::string& tableName, const std::string& key) {
  for (int index : {selected_, kEnglish}) {
    const auto* entries = table(tableName, locales_[index].code);
    if (!entries) break;
    if (auto it = entries->find(key); it != entries->end()) return it->second;
  }
  // A table already reported as a whole is not reported again key by key.
  if (!brokenTables_.count(tableName) && missingWarned_.insert(tableName + "\n" + key).second) {
    Log::warning("Localization: no text for '{}' in table '{}'", key, tableName);
  }
  return key;
}

std::string Localization::format(const std::string& tableName, const std::string& key, const std::vector<std::string>& args) {
  return fillArguments(get(tableName, key), args);
}

std::string Localization::fillArguments(const std::string& text, const std::vector<std::string>& args) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '{') {
      out += text[i++];
      continue;
    }
    size_t j = i + 1;
    size_t index = 0;
    bool overflow = false;
    while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) {
      // Past the argument count already: stop growing, the placeholder stays as written.
      if (index <= args.size()) index = index * 10 + static_cast<size_t>(text[j] - '0');
      else overflow = true;
      ++j;
    }
    bool closed = j > i + 1 && j < text.size() && text[j] == '}';
    if (closed && !overflow && index < args.size()) {
      // Arguments are inserted as they are, never scanned again for placeholders.
      out += args[index];
      i = j + 1;
    } else {
      out += '{';
      ++i;
    }
  }
  return out;
}

int Localization::addLocaleChangedListener(Listener l) {
  int id = nextListener_++;
  listeners_[id] = std::move(l);
  return id;
}

void Localization::removeLocaleChangedListener(int id) { listeners_.erase(id); }

}  // namespace hv
