/*
 * Locates the data and pictures folders, and reads, lists and writes files. Both write calls go
 * through writeAtomically: the bytes go to a hidden temporary beside the target, are flushed, and
 * the temporary is renamed over the target, so a reader finds the old content or the new but no
 * half-written mix. A process-wide set names the temporaries still being written, and the cleanup
 * run when a folder is first asked for consults it to tell a live write from a leftover. A hook
 * called between flush and rename can stop a write.
 */
#include "platform/data/Files.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <limits.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <set>

#include <fmt/format.h>

#include "platform/core/Log.h"

namespace hv {
namespace fs = std::filesystem;

namespace {

constexpr const char* kTempMarker = ".tmp-";

std::mutex& hookMutex() {
  static std::mutex m;
  return m;
}
Files::BeforeRenameHook& hook() {
  static Files::BeforeRenameHook h;
  return h;
}

// An unset variable and an empty one both give an empty string, so callers treat them alike.
std::string envOr(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

std::string homeDir() {
  std::string home = envOr("HOME");
  if (!home.empty()) return home;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir) return pw->pw_dir;
  // No home at all (a bare container): keep the data beside the working folder rather than fail.
  return ".";
}

// The XDG base folders must be absolute; a relative value is ignored, as the base-directory
// rules ask.
std::string xdgBase(const char* variable, const char* fallbackUnderHome) {
  std::string v = envOr(variable);
  if (!v.empty() && v.front() == '/') return v;
  return homeDir() + "/" + fallbackUnderHome;
}

// Reads XDG_PICTURES_DIR="$HOME/Pictures" from user-dirs.dirs; empty when absent.
std::string picturesFromUserDirs() {
  std::ifstream in(xdgBase("XDG_CONFIG_HOME", ".config") + "/user-dirs.dirs");
  std::string line;
  const std::string key = "XDG_PICTURES_DIR=";
  // The first usable absolute value wins; a relative one is passed over and the search goes on.
  while (std::getline(in, line)) {
    size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#') continue;
    if (line.compare(start, key.size(), key) != 0) continue;
    std::string value = line.substr(start + key.size());
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\r')) value.pop_back();
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    // The 5 is the length of "$HOME": with the home folder /home/u, "$HOME/Pictures" becomes
    // "/home/u/Pictures".
    if (value.rfind("$HOME", 0) == 0) value = homeDir() + value.substr(5);
    if (!value.empty() && value.front() == '/') return value;
  }
  return {};
}

// write() may take fewer bytes than asked: if 4 of 10 go out, the loop carries on at data + 4 with
// 6 left. On failure errno is left for the caller to report.
bool writeAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// The rename is only durable once the folder entry itself reaches the disk.
void syncFolder(const fs::path& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // By now the rename has happened, so a folder that cannot be opened costs only the durability
  // and is no failed write.
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// The temporary files of this process's writes still under way, by name. Our own process
// number in a leftover's name proves nothing: an earlier run may have had it, or a write of
// ours may have been abandoned.
std::mutex& inFlightMutex() {
  static std::mutex m;
  return m;
}
std::set<std::string>& inFlight() {
  static std::set<std::string> names;
  return names;
}

std::string randomPart() {
  std::random_device rd;
  return fmt::format("{:08x}", static_cast<std::uint32_t>(rd()));
}

// The length of the target's name inside its temporary's name: as much as fits the system's
// limit on a name beside the marker, process number and random part.
std::size_t keptNameLength(const std::string& name, std::size_t suffixLength) {
  // The 1 is the leading dot. With a limit of 255 and a 19-byte suffix, 235 bytes of the name fit,
  // so a 240-byte name is cut to 235. Comparing before subtracting keeps the unsigned value from
  // wrapping round.
  const std::size_t room = NAME_MAX > 1 + suffixLength ? NAME_MAX - 1 - suffixLength : 0;
  return std::min(name.size(), room);
}

// Whether the write that made a temporary is over: its process is gone, or it is ours and no
// longer under way. Another running game's temporary is its save in progress.
bool writerIsGone(const fs::path& temp, const std::string& name) {
  // The name must have passed isTemporaryName(): that guarantees the marker and a process number
  // of digits, without which std::stol would throw.
  const std::string tail = name.substr(name.rfind(kTempMarker) + std::strlen(kTempMarker));
  const std::string pidText = tail.substr(0, tail.find('-'));
  // Nine digits fit in pid_t, so neither the conversion nor the cast below can overflow; a longer
  // number is taken as belonging to no process.
  if (pidText.size() > 9) return true;
  const long pid = std::stol(pidText);
  if (pid == ::getpid()) {
    std::lock_guard lock(inFlightMutex());
    return inFlight().count(name) == 0;
  }
  // A write takes moments; a temporary untouched for this long was left by a process that
  // died and whose number has since gone to another.
  std::error_code ec;
  auto written = fs::last_write_time(temp, ec);
  if (!ec && fs::file_time_type::clock::now() - written > std::chrono::hours(1)) return true;
  // Signal 0 delivers nothing and only asks whether the process exists. Just ESRCH means gone,
  // since EPERM comes from a live process of another user. Zero is ruled out first because kill(0,
  // ...) addresses our own process group.
  return pid <= 0 || (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH);
}

bool writeAtomically(const std::string& path, const char* data, size_t size) {
  // Renaming onto a symbolic link would replace the link itself, so the file it finally points to
  // becomes the target.
  const std::string resolved = Files::followLinks(path);
  if (resolved.empty()) {
    Log::error("Files: cannot write '{}': its symbolic links go round in a loop", path);
    return false;
  }
  const fs::path target(resolved);
  const std::string name = target.filename().string();
  if (name.empty() || name == "." || name == "..") {
    Log::error("Files: cannot write '{}': not a file name", path);
    return false;
  }
  // A folder, device or pipe in the target's place is never replaced by a file.
  std::error_code typeEc;
  // symlink_status does not follow links, so a link that followLinks() could not read still shows
  // as one here and is refused. A target that does not exist yet passes.
  const auto type = fs::symlink_status(target, typeEc).type();
  if (type == fs::file_type::directory || type == fs::file_type::block || type == fs::file_type::character ||
      type == fs::file_type::fifo || type == fs::file_type::socket || type == fs::file_type::symlink) {
    Log::error("Files: cannot write '{}': it is not a regular file", path);
    return false;
  }
  // The temporary has to share the target's folder because rename() does not work across file
  // systems. A bare "a.sav" has no parent, hence ".".
  const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");

  fs::path temp;
  std::string tempName;
  int fd = -1;
  errno = 0;
  // For "a.sav" and process 12345 a try looks like ".a.sav.tmp-12345-0f3c9a1b". A name already
  // taken gets a new random part, up to 16 tries; another error ends the loop at once.
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    const std::string suffix = std::string(kTempMarker) + std::to_string(::getpid()) + "-" + randomPart();
    tempName = "." + name.substr(0, keptNameLength(name, suffix.size())) + suffix;
    temp = dir / tempName;
    {
      // Entered before the file exists: otherwise a cleanup on another thread could find the file
      // in between, miss it in the set and delete it as abandoned.
      std::lock_guard lock(inFlightMutex());
      inFlight().insert(tempName);
    }
    // O_EXCL makes an existing file an error, so two writers cannot end up sharing one temporary.
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      int err = errno;
      std::lock_guard lock(inFlightMutex());
      inFlight().erase(tempName);
      // Locking and erasing may change errno, which the message after the loop still needs.
      errno = err;
      if (err != EEXIST) break;
    }
  }
  if (fd < 0) {
    Log::error("Files: cannot write '{}': {}", path, std::strerror(errno));
    return false;
  }
  auto done = [&] {
    std::lock_guard lock(inFlightMutex());
    inFlight().erase(tempName);
  };

  auto fail = [&](const char* step) {
    // Saved first, since close and unlink can overwrite the error being reported.
    int err = errno;
    if (fd >= 0) ::close(fd);
    ::unlink(temp.c_str());
    done();
    Log::error("Files: cannot write '{}' ({}): {}", path, step, std::strerror(err));
    return false;
  };
  if (!writeAll(fd, data, size)) return fail("write");
  // Flushed before the rename; otherwise a crash could leave the target's name on a file whose
  // data never reached the disk.
  if (::fsync(fd) != 0) return fail("flush");
  int closed = ::close(fd);
  // Cleared even when close failed, so that fail() does not close the number again after another
  // thread may have been given it.
  fd = -1;
  if (closed != 0) return fail("close");

  // Copied under the lock and called outside it, so a slow hook does not block other writes'
  // access to it, and a hook may itself call setBeforeRenameHook() without deadlock.
  Files::BeforeRenameHook h;
  {
    std::lock_guard lock(hookMutex());
    h = hook();
  }
  // When the hook refuses, the temporary stays on disk and the target is untouched. Its name
  // leaves the set, so a later cleanup in this process regards the write as over.
  if (h && !h(temp.string())) {
    done();
    return false;
  }

  if (::rename(temp.c_str(), target.c_str()) != 0) return fail("rename");
  done();
  syncFolder(dir);
  return true;
}

}  // namespace

Files::Files(std::string persistentDir, std::string picturesDir)
    : persistent_(persistentDir.empty() ? defaultPersistentDir() : std::move(persistentDir)),
      pictures_(picturesDir.empty() ? defaultPicturesDir() : std::move(picturesDir)) {}

const std::string& Files::persistentDataPath() {
  if (!persistentMade_) {
    // Set before the attempt, so creation and cleanup happen once per object: after a failure the
    // path is still returned, and persistentDataAvailable() keeps answering false.
    persistentMade_ = true;
    persistentOk_ = createDirectories(persistent_);
    if (persistentOk_) removeLeftoverTemporaries(persistent_);
  }
  return persistent_;
}

bool Files::persistentDataAvailable() {
  persistentDataPath();
  return persistentOk_;
}

const std::string& Files::picturesPath() {
  if (!picturesMade_) {
    picturesMade_ = true;
    if (createDirectories(pictures_)) removeLeftoverTemporaries(pictures_);
  }
  return pictures_;
}

bool Files::exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

std::optional<std::string> Files::readText(const std::string& path) {
  std::error_code ec;
  // Checked before opening, because opening a pipe without a writer would block. Links are
  // followed, so a link to a regular file is read.
  if (!fs::is_regular_file(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return text;
}

std::optional<std::string> Files::readRegularFile(const std::string& path, std::uint64_t maxBytes, std::string* why) {
  auto refuse = [&](std::string reason) -> std::optional<std::string> {
    if (why) *why = std::move(reason);
    return std::nullopt;
  };
  // Non-blocking, so opening a pipe with no writer returns at once instead of waiting for one.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  // A missing file gets the fixed text kNotFound, which lets a caller tell it from other failures.
  if (fd < 0) return refuse(errno == ENOENT || errno == ENOTDIR ? std::string(kNotFound) : std::strerror(errno));
  struct stat st {};
  // Asked of the open descriptor and not of the path, so type and size belong to the very file
  // that is read, even if the path is replaced meanwhile.
  if (::fstat(fd, &st) != 0) {
    int err = errno;
    ::close(fd);
    return refuse(std::strerror(err));
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    const char* kind = S_ISDIR(st.st_mode) ? "a folder" : S_ISFIFO(st.st_mode) ? "a pipe" : S_ISSOCK(st.st_mode) ? "a socket" : "a device";
    return refuse(fmt::format("is {}, not a file", kind));
  }
  // Tested before the buffer is sized, so an oversized file costs no memory. A file of exactly
  // maxBytes is accepted.
  if (static_cast<std::uint64_t>(st.st_size) > maxBytes) {
    ::close(fd);
    return refuse(fmt::format("is {} bytes, over the limit of {}", st.st_size, maxBytes));
  }
  std::string text;
  text.resize(static_cast<std::size_t>(st.st_size));
  std::size_t got = 0;
  // One byte past the size seen: a file still growing is refused rather than read without end.
  char extra = 0;
  while (true) {
    // For a file of 100 bytes the reads fill text up to got = 100, then one byte is asked for into
    // extra: none means the end, one means the file grew. An empty file goes straight to extra.
    char* into = got < text.size() ? text.data() + got : &extra;
    std::size_t want = got < text.size() ? text.size() - got : 1;
    ssize_t n = ::read(fd, into, want);
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      ::close(fd);
      return refuse(std::strerror(err));
    }
    if (n == 0) break;
    if (got >= text.size()) {
      ::close(fd);
      return refuse("changed while it was read");
    }
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  // A file that shrank during the read is returned at its shorter length, not refused.
  text.resize(got);
  return text;
}

std::optional<std::vector<std::uint8_t>> Files::readBytes(const std::string& path) {
  auto text = readText(path);
  if (!text) return std::nullopt;
  return std::vector<std::uint8_t>(text->begin(), text->end());
}

bool Files::writeText(const std::string& path, const std::string& text) {
  return writeAtomically(path, text.data(), text.size());
}

bool Files::writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  return writeAtomically(path, reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

bool Files::remove(const std::string& path) {
  std::error_code ec;
  // A path that does not exist gives false without an error, so nothing is logged for it.
  bool removed = fs::remove(path, ec);
  if (ec) Log::error("Files: cannot remove '{}': {}", path, ec.message());
  return removed && !ec;
}

bool Files::createDirectories(const std::string& path) {
  std::error_code ec;
  fs::create_directories(path, ec);
  std::error_code statEc;
  // Success is judged by the folder being there, whatever create_directories reported, so one that
  // already existed counts.
  if (fs::is_directory(path, statEc)) return true;
  if (!ec) ec = statEc;
  Log::error("Files: cannot create folder '{}': {}", path, ec ? ec.message() : "a file is in the way");
  return false;
}

// Follows links in the last part of the path only, and gives an empty string when 40 hops do not
// reach the end. A link to a missing file yields that file's path, so a write through it creates
// the file.
std::string Files::followLinks(const std::string& path) {
  fs::path p(path);
  // The system gives up after 40 links as well.
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(p, ec))) return p.string();
    fs::path next = fs::read_symlink(p, ec);
    if (ec) return p.string();
    // A relative link counts from the link's own folder: "/a/b/link" pointing to "../c" becomes
    // "/a/b/../c".
    p = next.is_absolute() ? next : p.parent_path() / next;
  }
  return {};
}

std::vector<std::string> Files::list(const std::string& dir, const std::string& extension) {
  std::vector<std::string> names;
  std::error_code ec;
  // An error ends the walk and the names found so far are returned; a missing folder gives an
  // empty list. Each entry's type check has its own error code, so one unreadable entry does not
  // end it.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeEc;
    if (!it->is_regular_file(typeEc)) continue;
    std::string name = it->path().filename().string();
    if (isTemporaryName(name)) continue;
    // Matches the end of the name; an empty extension lets every name through.
    if (name.size() < extension.size() || name.compare(name.size() - extension.size(), extension.size(), extension) != 0) continue;
    names.push_back(std::move(name));
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string Files::defaultPersistentDir() { return xdgBase("XDG_DATA_HOME", ".local/share") + "/halvoreth"; }

std::string Files::defaultPicturesDir() {
  // The environment comes first, then the user's folder configuration, then Pictures under the
  // home folder. A relative value at either of the first two steps falls through to the next.
  std::string fromEnv = envOr("XDG_PICTURES_DIR");
  if (fromEnv.rfind("$HOME", 0) == 0) fromEnv = homeDir() + fromEnv.substr(5);
  if (!fromEnv.empty() && fromEnv.front() == '/') return fromEnv;
  std::string fromConfig = picturesFromUserDirs();
  if (!fromConfig.empty()) return fromConfig;
  return homeDir() + "/Pictures";
}

// Matches ".<name>.tmp-<pid>-<random>", the names writeAtomically picks (earlier builds used a
// counter for the random part).
bool Files::isTemporaryName(const std::string& name) {
  if (name.size() < 2 || name.front() != '.') return false;
  // Searched from the end, since the target's own name may contain the marker too. An index below
  // 2 would leave no name between the dot and the marker.
  size_t marker = name.rfind(kTempMarker);
  if (marker == std::string::npos || marker < 2) return false;
  std::string tail = name.substr(marker + std::strlen(kTempMarker));
  size_t dash = tail.find('-');
  if (dash == std::string::npos || dash == 0 || dash + 1 == tail.size()) return false;
  auto digits = [](const std::string& s) { return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }); };
  auto hex = [](const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
  };
  return digits(tail.substr(0, dash)) && hex(tail.substr(dash + 1));
}

int Files::removeLeftoverTemporaries(const std::string& dir, const std::string& forName) {
  // Whether a temporary's name holds forName's, cut as a long name is cut to fit.
  auto isFor = [&](const std::string& name) {
    if (forName.empty()) return true;
    // In ".a.sav.tmp-12345-0f3c9a1b" the marker stands at 6, so kept is 5, the length of "a.sav".
    const std::size_t kept = name.rfind(kTempMarker) - 1;
    // The prefix alone is not enough: for "a.savx" the first 5 characters match as well, but
    // keptNameLength() gives 6, so this temporary is not taken for its own.
    return name.compare(1, kept, forName, 0, kept) == 0 &&
           kept == keptNameLength(forName, name.size() - 1 - kept);
  };
  // Collected first and removed after the walk, so the folder does not change under the iterator.
  std::vector<fs::path> doomed;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeEc;
    const std::string name = it->path().filename().string();
    // The order matters: isFor() and writerIsGone() both rely on the marker that isTemporaryName()
    // has confirmed.
    if (it->is_regular_file(typeEc) && isTemporaryName(name) && isFor(name) && writerIsGone(it->path(), name))
      doomed.push_back(it->path());
  }
  int removed = 0;
  for (const auto& p : doomed) {
    std::error_code rmEc;
    // False when the file has already gone, for instance to another process's cleanup, so only our
    // own removals are counted.
    if (fs::remove(p, rmEc)) ++removed;
  }
  if (removed > 0) Log::info("Files: removed {} unfinished write(s) in '{}'", removed, dir);
  return removed;
}

// Applies to all writes in the process. One that has already copied the old hook still runs it,
// and an empty hook turns the step off.
void Files::setBeforeRenameHook(BeforeRenameHook h) {
  std::lock_guard lock(hookMutex());
  hook() = std::move(h);
}

}  // namespace hv
