/*
 * Keeps one window backend factory, empty until it is assigned.
 */
#include "platform/core/Backend.h"

namespace hv {

BackendFactory& BackendRegistry::window() {
  static BackendFactory f;
  return f;
}

}  // namespace hv
