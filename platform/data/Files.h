#pragma once
// Whole-file access to the persistent data folder and the pictures folder. Every write goes
// to a temporary file beside the target, is flushed, then renamed over the old file, so a
// crash mid-write leaves either the old or the new file, never a torn one.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace hv {

class Files {
 public:
  // Empty folders mean the defaults (XDG data home + "/halvoreth", the XDG pictures folder).
  Files(std::string persistentDir, std::string picturesDir);

  // Created on first use.
  const std::string& persistentDataPath();
  const std::string& picturesPath();

  static bool exists(const std::string& path);
  static std::optional<std::string> readText(const std::string& path);
  static std::optional<std::vector<std::uint8_t>> readBytes(const std::string& path);
  static bool writeText(const std::string& path, const std::string& text);
  static bool writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);
  static bool remove(const std::string& path);
  static bool createDirectories(const std::string& path);
  // Names (not paths) of the regular files in `dir` ending with `extension` (".vurk"), sorted.
  static std::vector<std::string> list(const std::string& dir, const std::string& extension = "");

  static std::string defaultPersistentDir();
  static std::string defaultPicturesDir();

 private:
  std::string persistent_, pictures_;
  bool persistentMade_ = false, picturesMade_ = false;
};

}  // namespace hv
