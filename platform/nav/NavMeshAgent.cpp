/*
 * Holds one agent's settings and path flags and hands the work to the engine's NavigationSystem,
 * which is looked up on each call and may be null. Enabling attaches the agent there and disabling
 * detaches it. Path calls need a crowd index of at least 0, while setters clamp their value and
 * push it to the crowd only if it changed.
 */
#include "platform/nav/NavMeshAgent.h"

#include "platform/core/Engine.h"
#include "platform/nav/NavigationSystem.h"

namespace hv {

NavigationSystem* NavMeshAgent::system() const { return engine().system<NavigationSystem>(); }

void NavMeshAgent::onEnable() {
  if (NavigationSystem* s = system()) s->attachAgent(*this);
}

void NavMeshAgent::onDisable() {
  if (NavigationSystem* s = system()) s->detachAgent(*this);
}

bool NavMeshAgent::setDestination(const Vec3& target) {
  NavigationSystem* s = system();
  if (!s || crowdIndex_ < 0) return false;
  Vec3 previous = destination_;
  bool had = hasDestination_;
  // The request is passed only the agent, so the target has to be stored first; a refusal puts
  // back the old destination and its flag.
  destination_ = target;
  if (!s->requestDestination(*this)) {
    destination_ = previous;
    hasDestination_ = had;
    return false;
  }
  hasDestination_ = true;
  wantsPath_ = true;
  return true;
}

// resetPath leaves hasDestination_ set, so the last target is still returned after a reset.
Vec3 NavMeshAgent::destination() const { return hasDestination_ ? destination_ : nextPosition(); }

// planned_ splits wantsPath_ into pending and found, so this and hasPath are never both true.
bool NavMeshAgent::pathPending() const { return crowdIndex_ >= 0 && wantsPath_ && !planned_; }
bool NavMeshAgent::hasPath() const { return crowdIndex_ >= 0 && wantsPath_ && planned_; }

bool NavMeshAgent::pathPartial() const {
  if (!hasPath()) return false;
  if (NavigationSystem* s = system(); s && s->world_ && crowdIndex_ >= 0) return s->agentPathPartial(*this);
  return false;
}

float NavMeshAgent::remainingDistance() const {
  NavigationSystem* s = system();
  if (!wantsPath_ || crowdIndex_ < 0) return 0;
  // Without a system the answer is infinity, not 0, so it can't pass for arrival.
  return s ? s->agentRemainingDistance(*this) : kUnknownDistance;
}

void NavMeshAgent::resetPath() {
  if (NavigationSystem* s = system()) s->resetAgentPath(*this);
  wantsPath_ = false;
  planned_ = false;
}

void NavMeshAgent::setIsStopped(bool s) {
  if (stopped_ == s) return;
  stopped_ = s;
  paramsChanged();
}

bool NavMeshAgent::warp(const Vec3& point) {
  NavigationSystem* s = system();
  // Tests attached_ rather than crowdIndex_, so an attached agent that is off the mesh can still
  // be warped onto it.
  if (!s || !attached_) return false;
  bool hadPath = wantsPath_;
  wantsPath_ = false;
  planned_ = false;
  arrived_ = false;
  if (!s->placeAgent(*this, point)) {
    wantsPath_ = hadPath;
    return false;
  }
  velocity_ = {};
  desiredVelocity_ = {};
  return true;
}

Vec3 NavMeshAgent::nextPosition() const { return attached_ ? position_ : transform().position(); }

void NavMeshAgent::setVelocity(const Vec3& v) {
  if (NavigationSystem* s = system()) s->setAgentVelocity(*this, v);
  else velocity_ = v;
}

// The game sets some of these every frame; only a real change reaches the crowd.
template <class T>
static bool assign(T& field, T value) {
  if (field == value) return false;
  field = value;
  return true;
}

// Clamping comes before the comparison: setPriority(150) on an agent at 99 compares 99 with 99 and
// pushes nothing.
void NavMeshAgent::setSpeed(float v) { if (assign(speed_, v < 0 ? 0.0f : v)) paramsChanged(); }
void NavMeshAgent::setAcceleration(float v) { if (assign(acceleration_, v < 0 ? 0.0f : v)) paramsChanged(); }
void NavMeshAgent::setRadius(float r) { if (assign(radius_, r < 0.01f ? 0.01f : r)) paramsChanged(); }
void NavMeshAgent::setHeight(float h) { if (assign(height_, h < 0.01f ? 0.01f : h)) paramsChanged(); }
void NavMeshAgent::setPriority(int p) { if (assign(priority_, p < 0 ? 0 : (p > 99 ? 99 : p))) paramsChanged(); }
void NavMeshAgent::setObstacleAvoidance(ObstacleAvoidance q) { if (assign(avoidance_, q)) paramsChanged(); }

void NavMeshAgent::paramsChanged() {
  if (NavigationSystem* s = system()) s->pushAgentParams(*this);
}

}  // namespace hv
