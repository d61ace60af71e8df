#pragma once
// Whole-file access to the persistent data folder and the pictures folder. Every write goes
// to a temporary file beside the target, is flushed, then renamed over the old file, so a
// crash mid-write leaves either the old or the new file, never a torn one.
#include <cstdint>
#include <functional>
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
  // The whole of a regular file of at most `maxBytes`. Anything else (missing, a folder, a
  // device, a pipe, larger than the cap, unreadable) is none, with the reason in `why`
  // (kNotFound, "is a folder, not a file", ...). Never blocks on a pipe nor reads an endless device.
  static constexpr const char* kNotFound = "not found";
  static std::optional<std::string> readRegularFile(const std::string& path, std::uint64_t maxBytes, std::string* why = nullptr);
  static bool writeText(const std::string& path, const std::string& text);
  static bool writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);
  // True when a file or empty folder was removed; false when there was none or it could not go.
  static bool remove(const std::string& path);
  static bool createDirectories(const std::string& path);
  // Names (not paths) of the regular files in `dir` ending with `extension` (".vurk"), sorted.
  static std::vector<std::string> list(const std::string& dir, const std::string& extension = "");

  static std::string defaultPersistentDir();
  static std::string defaultPicturesDir();

  // A temporary file left in a folder by a write that never reached its rename.
  static bool isTemporaryName(const std::string& name);
  // Deletes such leftovers in `dir`; returns how many. Done for the data folder on first use.
  static int removeLeftoverTemporaries(const std::string& dir);

  // Runs after the temporary file is flushed and before it is renamed over the target;
  // returning false abandons the write right there, as a crash would. Tests only.
  using BeforeRenameHook = std::function<bool(const std::string& temporaryPath)>;
  static void setBeforeRenameHook(BeforeRenameHook hook);

 private:
  std::string persistent_, pictures_;
  bool persistentMade_ = false, picturesMade_ = false;
};

}  // namespace hv
