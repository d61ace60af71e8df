/*
 * Holds one shared set of hooks, built on first use; reset empties it in place, so references stay
 * valid.
 */
#include "core/HubServices.h"

HubServices& HubServices::get() {
  static HubServices s;
  return s;
}

void HubServices::reset() { get() = HubServices{}; }
