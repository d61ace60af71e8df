/*
 * Fills the conversation component with what its tasks need. QuestWiring::wire gets the component
 * from DialogueWiring, adds the Accept and Deny choice and binds its buttons, then takes
 * characters, items, piece sets and tests from the hub and the scene. It returns null only when
 * there is no conversation component. With no hub it still returns the component, with just the
 * task choice wired.
 */
#include "content/wiring/QuestWiring.h"

#include <string>

#include "content/wiring/DialogueWiring.h"
#include "core/GameScript.h"
#include "npc/ListOfNPCs.h"
#include "platform/anim/ClipPlayer.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/data/Resources.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "story/DialogueScript.h"
#include "story/QuestItems.h"
#include "story/QuestPieces.h"
#include "story/Tests.h"

namespace {

// The quest givers whose tasks run by name, and the letter's recipient.
const char* const kScriptedQuestNPCs[] = {"Corvin Pumble", "Bodric Tamsk",    "Tharic Venmoor",
                                          "Wenna Ostrav",  "Rudvik Paldrane", "Quellor Brackley"};

// Matches on the object's name, because several sets share the QuestPieces type. Gives null when
// no set has that name.
hv::GameObject* pieceSet(hv::Engine& e, const std::string& name) {
  for (QuestPieces* p : e.findObjectsOfType<QuestPieces>(true))
    if (p->gameObject().name() == name) return &p->gameObject();
  return nullptr;
}

void placeTaskChoice(hv::Engine& e, DialogueScript& d) {
  hv::Transform* root = &d.transform();
  hv::Transform* choice = root->find(QuestWiring::kTaskChoiceName);
  // A choice already in the interface is reused. A new one is renamed below so that the next call
  // finds it by the same name.
  if (!choice) {
    hv::GameObject* g = e.resources().instantiate(QuestWiring::kTaskChoicePath, root);
    if (!g) {
      hv::Log::error("the conversations have no task choice: the template '{}' did not load", QuestWiring::kTaskChoicePath);
      return;
    }
    g->setName(QuestWiring::kTaskChoiceName);
    choice = &g->transform();
  }
  d.taskChoiceAnim = hv::refOf(choice->gameObject().getComponent<hv::ClipPlayer>());
  if (hv::Transform* info = choice->find(std::string(QuestWiring::kTaskInfoLabel) + "/Text"))
    d.taskInfoTxt = hv::refOf(info->gameObject().getComponent<hv::Text>());
  hv::Ref<DialogueScript> ref = d.self<DialogueScript>();
  // The button's listeners are cleared first, so wiring twice does not run a press twice. The
  // listener copies the reference and the method pointer, since the locals here are gone by the
  // time of a click. A button that is not found is skipped.
  auto bind = [&](const char* name, void (DialogueScript::*press)()) {
    hv::Transform* t = choice->find(name);
    hv::Button* b = t ? t->gameObject().getComponent<hv::Button>() : nullptr;
    if (!b) return;
    b->onClick.removeAllListeners();
    b->onClick.addListener([ref, press] {
      if (DialogueScript* s = ref.live()) (s->*press)();
    });
  };
  bind(QuestWiring::kAcceptButton, &DialogueScript::TaskStart);
  bind(QuestWiring::kDenyButton, &DialogueScript::TaskDeny);
}

}  // namespace

DialogueScript* QuestWiring::wire(hv::Engine& e) {
  DialogueScript* d = DialogueWiring::place(e);
  if (!d) return nullptr;
  placeTaskChoice(e, *d);
  GameScript* hub = e.findObjectOfType<GameScript>(true);
  if (!hub) return d;
  if (hub->allNPCDefinitions) {
    // Cleared first so a repeated call does not list anyone twice. Unknown names are left out, so
    // positions can shift: if the second name is not found, the third sits at index 1.
    d->originalQuestNPCs.clear();
    for (const char* name : kScriptedQuestNPCs)
      if (auto def = hub->allNPCDefinitions->Find(name)) d->originalQuestNPCs.push_back(def);
    // The same character is in the list above, but is also kept apart so that code can reach him
    // without relying on a position.
    d->tharic = hub->allNPCDefinitions->Find("Tharic Venmoor");
  }
  d->cheese = questitems::byId(*hub, questitems::kCheeseId);
  d->flaskItemScript = questitems::byId(*hub, questitems::kFlaskId);
  d->loveLetter = questitems::byId(*hub, questitems::kLoveLetterId);
  d->initialTests = questitems::byId(*hub, questitems::kTestsId);
  d->rewrittenTests = questitems::byId(*hub, questitems::kRewrittenTestsId);
  // When a set is not found the component keeps the reference it had, so a value set earlier
  // survives.
  if (hv::GameObject* g = pieceSet(e, questitems::kCheesePiecesObject)) d->piecesOfCheeseQuestPrefab = g->ref();
  if (hv::GameObject* g = pieceSet(e, questitems::kFlasksObject)) d->flasksQuestPrefab = g->ref();
  // The tests script is reached through the hub's exams object, so that reference has to be set
  // before this runs.
  if (hv::GameObject* exams = hub->exams.live())
    if (Tests* t = exams->getComponent<Tests>()) d->testsScript = t->self<Tests>();
  return d;
}
