/*
 * Stamps a crime report with the current scene load count, so the next load outdates it.
 */
#include "core/SceneConversation.h"

#include "platform/core/Engine.h"

void SceneConversation::reportedACrimeSuccessfully() {
  reported_ = true;
  reportedInScene_ = engine_.sceneLoadCount();
}

bool SceneConversation::hasReportedACrimeSuccessfully() { return reported_ && reportedInScene_ == engine_.sceneLoadCount(); }
