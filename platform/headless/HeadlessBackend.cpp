#include "platform/core/Backend.h"

namespace hv {
namespace {
class HeadlessBackend final : public Backend {
 public:
  explicit HeadlessBackend(double dt) : dt_(dt) {}
  bool pumpEvents() override { return true; }
  double frameTime() override { return dt_; }
  bool isHeadless() const override { return true; }

 private:
  double dt_;
};
}  // namespace

std::unique_ptr<Backend> makeHeadlessBackend(Engine&, const BackendOptions& o) {
  return std::make_unique<HeadlessBackend>(o.fixedFrameTime);
}

BackendFactory& BackendRegistry::window() {
  static BackendFactory f;
  return f;
}

void StatusRegistry::add(Field f) { fields().push_back(std::move(f)); }
std::vector<StatusRegistry::Field>& StatusRegistry::fields() {
  static std::vector<Field> v;
  return v;
}

StartupRegistry::Hook& StartupRegistry::hook() {
  static Hook h;
  return h;
}

}  // namespace hv
