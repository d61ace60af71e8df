#pragma once
// Whole-file access to the persistent data folder and the pictures folder. Every write goes
// to a temporary file beside the target, is flushed, then renamed over the old file, so a
// crash mid-write leaves either the old or the new file, never a torn one. A target that is a
// symbolic link is written through: the file it leads to is replaced and the link stays.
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
  // False when the data folder could not be made (already logged as an error): nothing the
  // game writes could be kept.
  bool persistentDataAvailable();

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
  // False, with the reason logged as an error, for a name or path too long for the system, a
  // file in the way, or a folder that cannot be written.
  static bool createDirectories(const std::string& path);
  // The file a write to `path` lands in: `path` itself, or the end of the chain of symbolic
  // links it starts (which need not exist yet). Empty for a chain that loops.
  static std::string followLinks(const std::string& path);
  // Names (not paths) of the regular files in `dir` ending with `extension` (".vurk"), sorted.
  static std::vector<std::string> list(const std::string& dir, const std::string& extension = "");

  static std::string defaultPersistentDir();
  static std::string defaultPicturesDir();

  // The name of a temporary file of a write: ".<name>.tmp-<pid>-<random>".
  static bool isTemporaryName(const std::string& name);
  // Deletes the leftovers in `dir` of writes that never reached their rename (only those of
  // `forName` when given); returns how many. The temporary file of a write still under way in
  // another running process is left alone. Done for the data and pictures folders on first use.
  static int removeLeftoverTemporaries(const std::string& dir, const std::string& forName = "");

  // Runs after the temporary file is flushed and before it is renamed over the target;
  // returning false abandons the write right there, as a crash would. Tests only.
  using BeforeRenameHook = std::function<bool(const std::string& temporaryPath)>;
  static void setBeforeRenameHook(BeforeRenameHook hook);

 private:
  std::string persistent_, pictures_;
  bool persistentMade_ = false, persistentOk_ = false, picturesMade_ = false;
};

}  // namespace hv
