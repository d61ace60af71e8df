#include "platform/data/Preferences.h"

#include <cmath>
#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/data/Files.h"

namespace hv {
namespace {

constexpr int kMaxKeptCopies = 999;

// Keeps a file we could not read beside the original under a fresh name, so a player's
// settings are never overwritten by the defaults before someone can look at them. Once every
// name is taken the oldest copy makes way. Through a link, the file it leads to is kept beside
// itself and the link stays. False when the file is still in place.
bool moveAside(const std::string& path, const std::string& reason) {
  namespace fs = std::filesystem;
  const std::string damaged = Files::followLinks(path);
  auto copyName = [&](int n) { return damaged + ".corrupt-" + std::to_string(n); };
  std::string aside;
  bool replacing = false;
  for (int n = 1; n <= kMaxKeptCopies && aside.empty(); ++n)
    if (!Files::exists(copyName(n))) aside = copyName(n);
  if (aside.empty()) {
    replacing = true;
    fs::file_time_type oldest = fs::file_time_type::max();
    for (int n = 1; n <= kMaxKeptCopies; ++n) {
      std::error_code ec;
      if (!fs::is_regular_file(fs::symlink_status(copyName(n), ec))) continue;
      auto written = fs::last_write_time(copyName(n), ec);
      if (!ec && written < oldest) {
        oldest = written;
        aside = copyName(n);
      }
    }
  }
  std::error_code ec;
  if (!damaged.empty() && !aside.empty()) fs::rename(damaged, aside, ec);
  if (damaged.empty() || aside.empty() || ec) {
    Log::warning("Preferences: '{}' is unreadable ({}) and could not be kept aside{}; using defaults and leaving it as it is",
                 path, reason, ec ? ": " + ec.message() : std::string());
    return false;
  }
  Log::warning("Preferences: '{}' is unreadable ({}); kept as '{}'{}, using defaults", path, reason, aside,
               replacing ? " in place of the oldest kept copy" : "");
  return true;
}

}  // namespace

Preferences::Preferences(std::string filePath) : path_(std::move(filePath)) { load(); }

Preferences::~Preferences() {
  if (dirty_) save();
}

int Preferences::getInt(const std::string& key, int fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  const int* v = std::get_if<int>(&it->second);
  return v ? *v : fallback;
}

float Preferences::getFloat(const std::string& key, float fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  const float* v = std::get_if<float>(&it->second);
  return v ? *v : fallback;
}

std::string Preferences::getString(const std::string& key, const std::string& fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  const std::string* v = std::get_if<std::string>(&it->second);
  return v ? *v : fallback;
}

void Preferences::setInt(const std::string& key, int v) {
  values_[key] = v;
  dirty_ = true;
}

void Preferences::setFloat(const std::string& key, float v) {
  values_[key] = v;
  dirty_ = true;
}

void Preferences::setString(const std::string& key, const std::string& v) {
  values_[key] = v;
  dirty_ = true;
}

bool Preferences::hasKey(const std::string& key) const { return values_.count(key) != 0; }

void Preferences::deleteKey(const std::string& key) {
  if (values_.erase(key) != 0) dirty_ = true;
}

void Preferences::deleteAll() {
  if (!values_.empty()) dirty_ = true;
  values_.clear();
}

bool Preferences::save() {
  nlohmann::json doc = nlohmann::json::object();
  for (const auto& [key, value] : values_) {
    if (const float* f = std::get_if<float>(&value)) {
      // JSON has no infinity or NaN; such a value would come back as null and poison the file.
      if (!std::isfinite(*f)) {
        Log::warning("Preferences: '{}' is not a finite number and is not saved", key);
        continue;
      }
      doc[key] = static_cast<double>(*f);
    } else if (const int* i = std::get_if<int>(&value)) {
      doc[key] = *i;
    } else {
      doc[key] = std::get<std::string>(value);
    }
  }
  if (damagedInPlace_) {
    Log::error("Preferences: not saved: '{}' is damaged and could not be kept aside, and saving would overwrite it", path_);
    return false;
  }
  const auto parent = std::filesystem::path(path_).parent_path();
  if (!parent.empty() && !Files::createDirectories(parent.string())) return false;
  // Invalid UTF-8 in a string value is replaced rather than failing the whole save.
  if (!Files::writeText(path_, doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n")) return false;
  dirty_ = false;
  return true;
}

void Preferences::load() {
  values_.clear();
  dirty_ = false;
  damagedInPlace_ = false;
  if (!Files::exists(path_)) return;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path_, ec)) {
    // A folder, device or pipe is not ours to move; the save says it cannot write there.
    Log::warning("Preferences: '{}' is not a regular file; using defaults", path_);
    return;
  }
  auto text = Files::readText(path_);
  if (!text) {
    damagedInPlace_ = !moveAside(path_, "not a readable file");
    return;
  }

  nlohmann::json doc = nlohmann::json::parse(*text, nullptr, false);
  std::string problem;
  if (doc.is_discarded()) problem = "not valid JSON";
  else if (!doc.is_object()) problem = "not a JSON object";

  std::map<std::string, Value> loaded;
  if (problem.empty()) {
    for (const auto& [key, v] : doc.items()) {
      if (v.is_string()) {
        loaded[key] = v.get<std::string>();
      } else if (v.is_number_integer()) {
        // The unsigned and signed cases both land here; anything past an int is not ours.
        bool fits = v.is_number_unsigned() ? v.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())
                                           : (v.get<std::int64_t>() >= std::numeric_limits<int>::min() &&
                                              v.get<std::int64_t>() <= std::numeric_limits<int>::max());
        if (!fits) {
          problem = "'" + key + "' is out of range";
          break;
        }
        loaded[key] = static_cast<int>(v.get<std::int64_t>());
      } else if (v.is_number_float()) {
        // 1e300 is a fine double but no float: it would come back as infinity, which is
        // never saved, and the setting would silently vanish.
        const double d = v.get<double>();
        if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) {
          problem = "'" + key + "' is out of range";
          break;
        }
        loaded[key] = static_cast<float>(d);
      } else {
        // Kept whole rather than dropping the one entry, so nothing is lost on the next save.
        problem = "'" + key + "' is neither a number nor a string";
        break;
      }
    }
  }
  if (!problem.empty()) {
    damagedInPlace_ = !moveAside(path_, problem);
    return;
  }
  values_ = std::move(loaded);
}

}  // namespace hv
