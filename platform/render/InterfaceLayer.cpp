/*
 * Keeps one process-wide source function, run again at each current() call; an empty one gives
 * null.
 */
#include "platform/render/InterfaceLayer.h"

namespace hv {
namespace {
InterfaceLayer::Source& source() {
  static InterfaceLayer::Source s;
  return s;
}
}  // namespace

void InterfaceLayer::setSource(Source s) { source() = std::move(s); }
const UiDrawList* InterfaceLayer::current() { return source() ? source()() : nullptr; }

}  // namespace hv
