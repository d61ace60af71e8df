#pragma once
// The smallest world a test needs: an engine with a fixed frame time, a seeded random source,
// a private data folder and an empty scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>
#include <unistd.h>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace hvtest {

// The folders the tests of this process made. Each test's folders go when the test ends (the
// listener main() installs); whatever is left when the process ends goes with this object.
class TestFolders {
 public:
  static TestFolders& instance() {
    static TestFolders folders;
    return folders;
  }
  void add(const std::filesystem::path& dir) {
    if (std::find(made_.begin(), made_.end(), dir) == made_.end()) made_.push_back(dir);
  }
  void removeAll() {
    for (const auto& dir : made_) {
      std::error_code ec;
      std::filesystem::remove_all(dir, ec);
    }
    made_.clear();
  }
  ~TestFolders() { removeAll(); }

 private:
  TestFolders() = default;
  std::vector<std::filesystem::path> made_;
};

// Removes the folders of a test once it has ended and its objects (engines included) are gone.
class RemoveTestFolders : public ::testing::EmptyTestEventListener {
  void OnTestEnd(const ::testing::TestInfo&) override { TestFolders::instance().removeAll(); }
};

inline std::string freshDir(const std::string& name) {
  auto dir = std::filesystem::temp_directory_path() / ("halvoreth-test-" + name + "-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  TestFolders::instance().add(dir);
  return dir.string();
}

inline hv::EngineConfig testConfig(const std::string& name = "world", bool systems = true) {
  hv::EngineConfig c;
  c.seed = 1234;
  c.dataDir = freshDir(name + "-data");
  c.picturesDir = freshDir(name + "-pictures");
  c.headless = true;
  c.installSystems = systems;
  c.environment = hv::Environment{};
  c.environment.localNow = [] { return hv::DateTime{2026, 9, 14, 8, 0, 0, 257, 1}; };
  c.environment.utcNow = c.environment.localNow;
  return c;
}

struct TestWorld {
  static constexpr double kDt = 1.0 / 60.0;
  hv::Engine engine;
  explicit TestWorld(const std::string& name = "world", bool systems = true) : engine(testConfig(name, systems)) {}
  void step(int frames = 1) { engine.stepFrames(frames, kDt); }
  hv::GameObject* make(const std::string& name, hv::Transform* parent = nullptr) { return engine.createObject(name, parent); }
};

// Counts log messages of one level while it lives.
struct LogCounter {
  hv::LogLevel level;
  int count = 0;
  std::string last;
  hv::Log::ListenerId id;
  explicit LogCounter(hv::LogLevel l) : level(l) {
    id = hv::Log::addListener([this](hv::LogLevel lv, std::string_view m) {
      if (lv == level) {
        count++;
        last = std::string(m);
      }
    });
  }
  ~LogCounter() { hv::Log::removeListener(id); }
};

}  // namespace hvtest
