// Minimal stand-in until the stored-data work lands.
#include "platform/data/Files.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace hv {
namespace fs = std::filesystem;

Files::Files(std::string p, std::string q) : persistent_(p.empty() ? defaultPersistentDir() : p), pictures_(q.empty() ? defaultPicturesDir() : q) {}
const std::string& Files::persistentDataPath() {
  if (!persistentMade_) { createDirectories(persistent_); persistentMade_ = true; }
  return persistent_;
}
const std::string& Files::picturesPath() {
  if (!picturesMade_) { createDirectories(pictures_); picturesMade_ = true; }
  return pictures_;
}
bool Files::exists(const std::string& p) { std::error_code ec; return fs::exists(p, ec); }
std::optional<std::string> Files::readText(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream ss; ss << in.rdbuf(); return ss.str();
}
std::optional<std::vector<std::uint8_t>> Files::readBytes(const std::string& p) {
  auto t = readText(p);
  if (!t) return std::nullopt;
  return std::vector<std::uint8_t>(t->begin(), t->end());
}
bool Files::writeText(const std::string& p, const std::string& text) {
  std::string tmp = p + ".tmp";
  { std::ofstream out(tmp, std::ios::binary | std::ios::trunc); if (!out) return false; out << text; if (!out) return false; }
  std::error_code ec; fs::rename(tmp, p, ec); return !ec;
}
bool Files::writeBytes(const std::string& p, const std::vector<std::uint8_t>& b) { return writeText(p, std::string(b.begin(), b.end())); }
bool Files::remove(const std::string& p) { std::error_code ec; return fs::remove(p, ec); }
bool Files::createDirectories(const std::string& p) { std::error_code ec; fs::create_directories(p, ec); return !ec; }
std::vector<std::string> Files::list(const std::string&, const std::string&) { return {}; }
std::string Files::defaultPersistentDir() {
  const char* x = std::getenv("XDG_DATA_HOME");
  const char* h = std::getenv("HOME");
  return (x && *x ? std::string(x) : std::string(h ? h : "/tmp") + "/.local/share") + "/halvoreth";
}
std::string Files::defaultPicturesDir() {
  const char* h = std::getenv("HOME");
  return std::string(h ? h : "/tmp") + "/Pictures";
}
}  // namespace hv
