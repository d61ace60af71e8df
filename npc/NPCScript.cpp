/*
 * Converts NPC definitions to and from JSON. NPCScriptFromJson() reads an entry through small
 * helpers for schedules, tasks and dialogues, and the two to_json() overloads write it back under
 * the same keys, so a key changed on one side must change on the other. Reading is lenient about
 * what is absent: a missing key gives a default. Enumerations travel as integers and are not
 * range-checked here. Links between NPCs travel as names, and the reader leaves the pointers
 * unset.
 */
#include "npc/NPCScript.h"

using nlohmann::json;

// A kind not listed needs no destination. ClassmateInteraction and StalkCharacter appear here and
// in NeedsOtherNPC(), so they need both a place and a partner.
bool Schedule::NeedsDestination(TypeOfEvent t) {
  switch (t) {
    case TypeOfEvent::MultipleDestinations:
    case TypeOfEvent::StayAtOneLocation:
    case TypeOfEvent::ClassmateInteraction:
    case TypeOfEvent::StalkCharacter:
    case TypeOfEvent::SitHeartBroken:
      return true;
    default:
      return false;
  }
}

// FollowStudent and StalkFollowStudent need only the other NPC, with no destination of their own.
bool Schedule::NeedsOtherNPC(TypeOfEvent t) {
  switch (t) {
    case TypeOfEvent::ClassmateInteraction:
    case TypeOfEvent::FollowStudent:
    case TypeOfEvent::StalkCharacter:
    case TypeOfEvent::StalkFollowStudent:
      return true;
    default:
      return false;
  }
}

namespace {

json vec(const hv::Vec3& v) { return json{{"x", v.x}, {"y", v.y}, {"z", v.z}}; }
// A missing axis counts as 0, so {"x": 2} gives (2, 0, 0). Anything that is not an object gives a
// default vector.
hv::Vec3 vec(const json& j) {
  if (!j.is_object()) return {};
  return {j.value("x", 0.0f), j.value("y", 0.0f), j.value("z", 0.0f)};
}

// Missing and null both give the fallback, and so does a `j` that is not an object, since find()
// then returns end(). A value of an unfitting type makes get() throw, which ends the whole read.
// Callers name std::string explicitly because a plain "" would make T a const char*.
template <class T>
T field(const json& j, const char* key, T fallback) {
  auto it = j.find(key);
  if (it == j.end() || it->is_null()) return fallback;
  return it->get<T>();
}

// Only a missing key gives an empty string here; a null is handed to LocalizedString's own
// conversion, unlike in field().
hv::LocalizedString loc(const json& j, const char* key) {
  auto it = j.find(key);
  if (it == j.end()) return {};
  return it->get<hv::LocalizedString>();
}

json toJson(const NextDial& d) {
  return json{{"dialoguename", d.dialoguename}, {"text", d.text}, {"localizedText", d.localizedText}, {"isLast", d.isLast}};
}
// A follow-up line is read without a list of its own, so a dialogue is one level deep: the line
// and its direct successors.
NextDial nextDial(const json& j) {
  NextDial d;
  d.dialoguename = field<std::string>(j, "dialoguename", "");
  d.text = field<std::string>(j, "text", "");
  d.localizedText = loc(j, "localizedText");
  d.isLast = field<bool>(j, "isLast", false);
  return d;
}

json toJson(const Dialogue& d) {
  json next = json::array();
  for (auto& n : d.next) next.push_back(toJson(n));
  return json{{"dialoguename", d.dialoguename}, {"text", d.text}, {"localizedText", d.localizedText}, {"next", next}};
}
Dialogue dialogue(const json& j) {
  Dialogue d;
  d.dialoguename = field<std::string>(j, "dialoguename", "");
  d.text = field<std::string>(j, "text", "");
  d.localizedText = loc(j, "localizedText");
  // Anything but an array leaves the list empty.
  if (auto it = j.find("next"); it != j.end() && it->is_array())
    for (auto& n : *it) d.next.push_back(nextDial(n));
  return d;
}

// Each text is written twice, plain and localized, under separate keys. The two are independent,
// and neither is derived from the other.
json toJson(const Task& t) {
  json next = json::array();
  for (auto& n : t.textLocalizedNextMessages) next.push_back(n);
  return json{{"actionAfterTaskAccepted", static_cast<int>(t.actionAfterTaskAccepted)},
              {"actionAfterCompletingTaskAccepted", static_cast<int>(t.actionAfterCompletingTaskAccepted)},
              {"itemAssetAddress", t.itemAssetAddress},
              {"taskitem", t.taskitem},
              {"taskID", t.taskID},
              {"shortName", t.shortName},
              {"shortNameLocalized", t.shortNameLocalized},
              {"text", t.text},
              {"textLocalized", t.textLocalized},
              {"showNextMessages", t.showNextMessages},
              {"textLocalizedNextMessages", next},
              {"taskInfo", t.taskInfo},
              {"taskInfoLocalized", t.taskInfoLocalized},
              {"taskStart", t.taskStart},
              {"taskStartLocalized", t.taskStartLocalized},
              {"taskDeny", t.taskDeny},
              {"taskDenyLocalized", t.taskDenyLocalized},
              {"inProcess", t.inProcess},
              {"inProcessLocalized", t.inProcessLocalized},
              {"complete", t.complete},
              {"completeLocalized", t.completeLocalized},
              {"afterCompletion", t.afterCompletion},
              {"afterCompletionLocalized", t.afterCompletionLocalized}};
}
Task task(const json& j) {
  Task t;
  t.actionAfterTaskAccepted = static_cast<Task::ActionAfterAcceptingTask>(field<int>(j, "actionAfterTaskAccepted", 0));
  t.actionAfterCompletingTaskAccepted = static_cast<Task::ActionAfterCompletingTask>(field<int>(j, "actionAfterCompletingTaskAccepted", 0));
  t.itemAssetAddress = field<std::string>(j, "itemAssetAddress", "");
  // Falls back to -1, not 0, so a task without the key stays distinct from one that names item 0.
  t.taskitem = field<int>(j, "taskitem", -1);
  t.taskID = field<int>(j, "taskID", 0);
  t.shortName = field<std::string>(j, "shortName", "");
  t.shortNameLocalized = loc(j, "shortNameLocalized");
  t.text = field<std::string>(j, "text", "");
  t.textLocalized = loc(j, "textLocalized");
  t.showNextMessages = field<bool>(j, "showNextMessages", false);
  // Elements are converted one by one in file order; one that LocalizedString cannot convert
  // throws instead of being skipped.
  if (auto it = j.find("textLocalizedNextMessages"); it != j.end() && it->is_array())
    for (auto& n : *it) t.textLocalizedNextMessages.push_back(n.get<hv::LocalizedString>());
  t.taskInfo = field<std::string>(j, "taskInfo", "");
  t.taskInfoLocalized = loc(j, "taskInfoLocalized");
  t.taskStart = field<std::string>(j, "taskStart", "");
  t.taskStartLocalized = loc(j, "taskStartLocalized");
  t.taskDeny = field<std::string>(j, "taskDeny", "");
  t.taskDenyLocalized = loc(j, "taskDenyLocalized");
  t.inProcess = field<std::string>(j, "inProcess", "");
  t.inProcessLocalized = loc(j, "inProcessLocalized");
  t.complete = field<std::string>(j, "complete", "");
  t.completeLocalized = loc(j, "completeLocalized");
  t.afterCompletion = field<std::string>(j, "afterCompletion", "");
  t.afterCompletionLocalized = loc(j, "afterCompletionLocalized");
  return t;
}

Schedule schedule(const json& j) {
  Schedule s;
  s.startOfEvent = field<int>(j, "startOfEvent", 0);
  // The cast takes any number. The check against the valid kinds belongs to ListOfNPCs, which must
  // run before the value is relied on.
  s.typeOfEvent = static_cast<Schedule::TypeOfEvent>(field<int>(j, "typeOfEvent", 0));
  s.endOfEvent = field<int>(j, "endOfEvent", 0);
  // Only the name is kept. The `npc` pointer stays unset because the definition it refers to may
  // not have been read yet.
  s.npcName = field<std::string>(j, "npc", "");
  s.canBeDisturbed = field<bool>(j, "canBeDisturbed", false);
  s.doesntFollow = field<bool>(j, "doesntFollow", false);
  // Accepts a wrapped and a bare point: {"destination": {"x": 1, "y": 0, "z": 4}} and {"x": 1,
  // "y": 0, "z": 4} both give (1, 0, 4). to_json() writes the wrapped form.
  if (auto it = j.find("destinations"); it != j.end() && it->is_array())
    for (auto& d : *it) s.destinations.push_back({vec(d.contains("destination") ? d["destination"] : d)});
  s.followFromSide = static_cast<Schedule::FollowSide>(field<int>(j, "followFromSide", 0));
  s.benchID = field<int>(j, "benchID", 0);
  s.equipPhone = field<bool>(j, "equipPhone", false);
  s.eatBento = field<bool>(j, "eatBento", false);
  s.wearBag = field<bool>(j, "wearBag", false);
  s.isSmoking = field<bool>(j, "isSmoking", false);
  return s;
}

}  // namespace

// Stands outside the unnamed namespace, with the name nlohmann looks for, so a Schedule converts
// to JSON implicitly. The writer of NPCScript relies on this for its schedules.
void to_json(json& j, const Schedule& s) {
  json dest = json::array();
  for (auto& d : s.destinations) dest.push_back(json{{"destination", vec(d.destination)}});
  // A linked NPC's current name wins over the stored one, so renaming it does not leave a stale
  // reference in the output. Without a link the name that was read is written back unchanged.
  j = json{{"startOfEvent", s.startOfEvent},
           {"typeOfEvent", static_cast<int>(s.typeOfEvent)},
           {"endOfEvent", s.endOfEvent},
           {"npc", s.npc ? s.npc->npcName : s.npcName},
           {"canBeDisturbed", s.canBeDisturbed},
           {"doesntFollow", s.doesntFollow},
           {"destinations", dest},
           {"followFromSide", static_cast<int>(s.followFromSide)},
           {"benchID", s.benchID},
           {"equipPhone", s.equipPhone},
           {"eatBento", s.eatBento},
           {"wearBag", s.wearBag},
           {"isSmoking", s.isSmoking}};
}

// The lists are built first as arrays, so an empty one is written as [] and not as null.
void to_json(json& j, const NPCScript& n) {
  json schedules = json::array();
  for (auto& s : n.schedules) schedules.push_back(s);
  json tasks = json::array();
  for (auto& t : n.tasks) tasks.push_back(toJson(t));
  json messages = json::array();
  for (auto& m : n.messages) {
    json d = json::array();
    for (auto& x : m.dialogues) d.push_back(toJson(x));
    messages.push_back(json{{"dialogueName", m.dialogueName}, {"dialogues", d}});
  }
  // Every key is written even when its value is a default, so the output shows the full set of
  // keys the reader knows.
  j = json{{"npcID", n.npcID},
           {"npcName", n.npcName},
           {"verbalName", n.verbalName},
           {"gender", static_cast<int>(n.gender)},
           {"personality", static_cast<int>(n.personality)},
           {"nationality", static_cast<int>(n.nationality)},
           {"selfDefense", static_cast<int>(n.selfDefense)},
           {"applySkirtShadow", n.applySkirtShadow},
           {"isAnEnforcer", n.isAnEnforcer},
           {"contactIconPath", n.contactIconPath},
           {"normalModelPath", n.normalModelPath},
           {"LOD_ModelPath", n.LOD_ModelPath},
           {"ragdollModelPath", n.ragdollModelPath},
           {"schedules", schedules},
           {"alternativeSchedule", n.alternativeSchedule},
           {"HidingPoint", vec(n.HidingPoint)},
           {"offerableHelp", json{{"canHelp", n.offerableHelp.canHelp}, {"itemToHelpWith", n.offerableHelp.itemToHelpWith}, {"dialogue", toJson(n.offerableHelp.dialogue)}}},
           {"tasks", tasks},
           {"messages", messages},
           {"specialBehaviour", json{{"isOn", n.specialBehaviour.isOn}}},
           {"description", n.description},
           {"localizedDescription", n.localizedDescription},
           {"goodbyes", json{{"isLocalized", n.goodbyes.isLocalized}, {"goodbye", n.goodbyes.goodbye}, {"localizedGoodbye", n.goodbyes.localizedGoodbye}}},
           {"goodbye", n.goodbye}};
}

// An empty object gives a complete definition made of defaults, with npcID 0 and an empty name;
// whether it is usable is for the caller to decide. Wrong types throw out of this function, so the
// caller gets no half-read definition.
NPCScript NPCScriptFromJson(const json& j) {
  NPCScript n;
  n.npcID = field<int>(j, "npcID", 0);
  n.npcName = field<std::string>(j, "npcName", "");
  n.verbalName = field<std::string>(j, "verbalName", "");
  n.gender = static_cast<NPCScript::Gender>(field<int>(j, "gender", 0));
  n.personality = static_cast<NPCScript::Personality>(field<int>(j, "personality", 0));
  n.nationality = static_cast<NPCScript::Nationality>(field<int>(j, "nationality", 0));
  n.selfDefense = static_cast<NPCScript::SelfDefense>(field<int>(j, "selfDefense", 0));
  n.applySkirtShadow = field<bool>(j, "applySkirtShadow", false);
  n.isAnEnforcer = field<bool>(j, "isAnEnforcer", false);
  n.contactIconPath = field<std::string>(j, "contactIconPath", "");
  n.normalModelPath = field<std::string>(j, "normalModelPath", "");
  n.LOD_ModelPath = field<std::string>(j, "LOD_ModelPath", "");
  n.ragdollModelPath = field<std::string>(j, "ragdollModelPath", "");
  // An element that is not an object becomes a schedule of defaults instead of being skipped, so
  // positions in the list still match the file.
  if (auto it = j.find("schedules"); it != j.end() && it->is_array())
    for (auto& s : *it) n.schedules.push_back(schedule(s));
  // Anything but an object is ignored, and the alternative schedule keeps its default.
  if (auto it = j.find("alternativeSchedule"); it != j.end() && it->is_object()) n.alternativeSchedule = schedule(*it);
  if (auto it = j.find("HidingPoint"); it != j.end()) n.HidingPoint = vec(*it);
  if (auto it = j.find("offerableHelp"); it != j.end() && it->is_object()) {
    n.offerableHelp.canHelp = field<bool>(*it, "canHelp", false);
    // As with a task's item, -1 keeps a missing key apart from item 0.
    n.offerableHelp.itemToHelpWith = field<int>(*it, "itemToHelpWith", -1);
    if (auto d = it->find("dialogue"); d != it->end() && d->is_object()) n.offerableHelp.dialogue = dialogue(*d);
  }
  if (auto it = j.find("tasks"); it != j.end() && it->is_array())
    for (auto& t : *it) n.tasks.push_back(task(t));
  // The dialogues are collected in a local message that is moved into the list at the end, which
  // spares copying them.
  if (auto it = j.find("messages"); it != j.end() && it->is_array())
    for (auto& m : *it) {
      Message msg;
      msg.dialogueName = field<std::string>(m, "dialogueName", "");
      if (auto d = m.find("dialogues"); d != m.end() && d->is_array())
        for (auto& x : *d) msg.dialogues.push_back(dialogue(x));
      n.messages.push_back(std::move(msg));
    }
  if (auto it = j.find("specialBehaviour"); it != j.end() && it->is_object()) n.specialBehaviour.isOn = field<bool>(*it, "isOn", false);
  n.description = field<std::string>(j, "description", "");
  n.localizedDescription = loc(j, "localizedDescription");
  if (auto it = j.find("goodbyes"); it != j.end() && it->is_object()) {
    n.goodbyes.isLocalized = field<bool>(*it, "isLocalized", false);
    n.goodbyes.goodbye = field<std::string>(*it, "goodbye", "");
    n.goodbyes.localizedGoodbye = loc(*it, "localizedGoodbye");
  }
  // A key separate from the "goodbyes" object above: both may be present, and neither fills in for
  // the other here.
  n.goodbye = field<std::string>(j, "goodbye", "");
  return n;
}
