// A poisoned lunch as a player makes it: at lunch the player picks up the rat poison lying in the
// school, comes out onto the yard beside a student eating on a bench, out of its sight, and
// throws the knife away behind it. The student stands up to see what fell, leaving the lunch box
// on the seat; the player walks up to the bench, mixes the poison in, and steps back. The student
// comes back, sits down, takes the lunch in hand again and is poisoned by it.
#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <string>

#include "content/level/LevelKit.h"
#include "content/scenarios/ScenarioKit.h"
#include "core/GameScript.h"
#include "core/InGameTime.h"
#include "crime/CorpsePropertiesScript.h"
#include "crime/PoliceInvestigationScript.h"
#include "npc/DistractingSoundScript.h"
#include "npc/Interactable.h"
#include "npc/NPCScript.h"
#include "npc/PlaceToSit.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scenario.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Layers.h"
#include "platform/physics/PhysicsWorld.h"
#include "player/BentoScript.h"
#include "player/ItemInteractable.h"
#include "player/ItemScript.h"
#include "player/InteractionScript.h"
#include "player/PlayerInventory.h"

namespace {

using namespace scenariokit;

constexpr float kPoisonStart = 1.6f;
constexpr float kReach = 0.6f;
// The thrown knife flies about 5 m and is heard 9 m around where it lands.
constexpr float kLanding = 5.5f;
constexpr float kFlight = 7.0f;
constexpr float kHeardNear = 3.5f;
constexpr float kHeardFar = 8.0f;
// The eater's sight: a sphere of 7.65 m whose centre lies 7.5 m ahead, kept clear by a margin.
constexpr float kVolumeAhead = 7.5f;
constexpr float kVolumeRadius = 7.65f;
constexpr float kSightMargin = 0.3f;
constexpr int kWays = 32;
constexpr float kClearOfBench = 2.5f;
constexpr float kClearOfWalkers = 3.0f;
// How far the eater has walked from its seat towards the landing before the player comes up.
constexpr float kEaterWalkedOff = 1.5f;
// Where the player stands to reach the box: in front of the seat.
constexpr float kInFrontOfSeat = 0.7f;
constexpr float kAroundBench[] = {4.5f, 5.5f, 6.5f, 7.5f};
constexpr double kTimeLimit = 240;

const hv::LayerMask kSolid = hv::LayerMask::allBut({hv::Layers::kPlayer, hv::Layers::kNPCSight, hv::Layers::kIgnoreRaycast});

Interactable* eating(hv::Engine& e) {
  GameScript* hub = GameScript::Singleton(e);
  if (!hub) return nullptr;
  for (const auto& r : hub->listofnpcs)
    if (Interactable* n = r.live(); n && n->isSitting && n->bentoHeld && n->placeTaken.alive() && n->bentoScript.alive() &&
                                    n->CheckIfActivePathEquals(Schedule::TypeOfEvent::SitAtPublicSeat))
      return n;
  return nullptr;
}

hv::Vec3 flat(hv::Vec3 v) {
  v.y = 0;
  return v.normalized();
}
hv::Vec3 wayAt(int i) {
  const float a = static_cast<float>(i) * 2.0f * 3.14159265f / static_cast<float>(kWays);
  return {std::sin(a), 0, std::cos(a)};
}

bool outOfItsSight(const hv::Vec3& at, const hv::Vec3& facing, const hv::Vec3& player) {
  const hv::Vec3 centre = at + flat(facing) * kVolumeAhead;
  hv::Vec3 d = player - centre;
  d.y = 0;
  return d.length() > kVolumeRadius + kSightMargin;
}

bool openFloor(hv::PhysicsWorld& world, const hv::Vec3& from, const hv::Vec3& way, float length) {
  for (float h : {0.3f, 1.2f, 1.8f, 2.6f})
    if (world.raycast(from + hv::Vec3{0, h, 0}, way, nullptr, length, kSolid, hv::QueryTriggerInteraction::Ignore)) return false;
  return true;
}

// The open grounds under a spot (where a knife's landing is heard), with their height.
std::optional<float> groundAt(hv::PhysicsWorld& world, const hv::Vec3& at) {
  hv::RaycastHit hit;
  if (!world.raycast({at.x, at.y + 1.5f, at.z}, {0, -1, 0}, &hit, 3.0f, kSolid, hv::QueryTriggerInteraction::Ignore)) return std::nullopt;
  if (!hit.collider || !hit.collider->gameObject().compareTag(content::kGroundTag)) return std::nullopt;
  return hit.point.y;
}

bool inItsSight(const hv::Vec3& at, const hv::Vec3& facing, const hv::Vec3& point) {
  const hv::Vec3 centre = at + flat(facing) * kVolumeAhead;
  hv::Vec3 d = point - centre;
  d.y = 0;
  return d.length() < kVolumeRadius - kSightMargin;
}

struct Plan {
  hv::Vec3 from, way, seatFront;
};

// A place near the bench on the grounds out of the eater's sight, a throw from there landing on
// the grounds within its hearing and sight, the player still out of its sight once it turns to
// look where the knife fell (it would watch the player instead of walking over), nobody in the
// knife's way, and a clear walk from there to the front of the seat; of those, the landing
// farthest from the eater.
std::optional<Plan> planFor(hv::PhysicsWorld& world, Interactable& eater) {
  const hv::Transform& seat = eater.placeTaken->transform();
  const hv::Vec3 at = seat.position();
  const hv::Vec3 facing = flat(seat.forward());
  std::optional<float> floor = groundAt(world, at + facing * kInFrontOfSeat);
  if (!floor) return std::nullopt;
  hv::Vec3 front = at + facing * kInFrontOfSeat;
  front.y = *floor;
  // The farther the knife lands from the eater, the longer it is away from its lunch.
  std::optional<Plan> best;
  float farthest = 0;
  for (float radius : kAroundBench)
    for (int i = 0; i < kWays; ++i) {
      hv::Vec3 from = at + wayAt(i) * radius;
      std::optional<float> y = groundAt(world, from);
      if (!y || !outOfItsSight(at, facing, from)) continue;
      from.y = *y;
      hv::Vec3 toFront = front - from;
      toFront.y = 0;
      if (!openFloor(world, from, toFront.normalized(), toFront.length())) continue;
      for (int j = 0; j < kWays; ++j) {
        const hv::Vec3 way = wayAt(j);
        const hv::Vec3 landing = from + way * kLanding;
        hv::Vec3 heard = landing - at;
        heard.y = 0;
        if (heard.length() < kHeardNear || heard.length() > kHeardFar || !outOfItsSight(at, heard, from)) continue;
        // A landing it does not see passes unnoticed.
        if (!inItsSight(at, facing, landing)) continue;
        // Clear of the bench and whoever sits on it.
        hv::Vec3 toSeat = at - from;
        toSeat.y = 0;
        const float along = std::clamp(hv::Vec3::dot(toSeat, way), 0.0f, kFlight);
        if ((toSeat - way * along).length() < kClearOfBench) continue;
        // Nobody walking across the knife's flight as it is thrown.
        bool crossed = false;
        if (GameScript* hub = GameScript::Singleton(eater.engine()))
          for (auto& r : hub->listofnpcs)
            if (Interactable* n = r.live(); n && n != &eater) {
              hv::Vec3 to = n->transform().position() - from;
              to.y = 0;
              const float t = std::clamp(hv::Vec3::dot(to, way), 0.0f, kFlight);
              crossed = crossed || (to - way * t).length() < kClearOfWalkers;
            }
        if (crossed) continue;
        if (heard.length() <= farthest || !groundAt(world, landing) || !openFloor(world, from - way * 0.5f, way, kFlight + 0.5f)) continue;
        best = Plan{from, way, front};
        farthest = heard.length();
      }
    }
  return best;
}

ItemInteractable* ratPoison(hv::Engine& e) {
  for (ItemInteractable* i : e.findObjectsOfType<ItemInteractable>())
    if (i->item && i->item->itemID == ItemScript::kRatPoisonId) return i;
  return nullptr;
}

bool carriesPoison(hv::Engine& e) {
  PlayerInventory* inv = PlayerInventory::Singleton(e);
  return inv && inv->HasItem(ItemScript::kRatPoisonId);
}

// The interaction key held until `done` holds, then let go.
hv::Routine holdInteraction(hv::Scenario* s, std::function<bool()> done) {
  hv::InputDevices& dev = devices(s->engine());
  dev.setKey(hv::Key::Q, true);
  co_await hv::WaitUntil(done);
  dev.setKey(hv::Key::Q, false);
  co_await hv::NextFrame();
}

hv::Routine play(hv::Scenario* s) {
  hv::Engine& e = s->engine();
  hv::RoutineHandle day = s->startRoutine(waitForSchoolDay(s));
  co_await day;
  clock(e)->SetTimeManually(12, 0);
  // Fixture: no witness looks, so no one sees the knife or the poisoning and turns the lunch into
  // a chase (the witnesses have their own scenarios). The eater still looks round at the noise,
  // so the throw is made from out of its sight.
  if (GameScript* hub = GameScript::Singleton(e))
    for (auto& r : hub->listofnpcs)
      if (Interactable* n = r.live()) n->disableVision = true;

  s->expect("the rat poison lying in the school, picked up with the interaction key");
  ItemInteractable* poison = ratPoison(e);
  if (!poison) {
    s->fail("no rat poison lies in the school");
    co_return;
  }
  const hv::Vec3 lying = poison->transform().position();
  placePlayer(e, {lying.x, 0.0f, lying.z - kPoisonStart}, {0, 0, 1});
  co_await hv::NextFrame();
  hv::Ref<hv::GameObject> poisonObject = poison->gameObject().ref();
  auto poisonOffered = [&e, poisonObject] {
    InteractionScript* h = hands(e);
    return h && h->pickUpPopUpShown && h->iteminteractable.alive() && &h->iteminteractable->gameObject() == poisonObject.get();
  };
  hv::RoutineHandle toPoison = s->startRoutine(walkTo(s, poisonObject, kReach, poisonOffered));
  co_await toPoison;
  auto carried = [&e] { return carriesPoison(e); };
  hv::RoutineHandle pick = s->startRoutine(holdInteraction(s, carried));
  co_await pick;
  s->setField("poison", "carried");

  s->expect("a student eating on a bench, with a throw past it out of its sight");
  auto found = [&e] {
    Interactable* n = eating(e);
    hv::PhysicsWorld* world = hv::PhysicsWorld::of(e);
    return n && world && planFor(*world, *n).has_value();
  };
  co_await hv::WaitUntil(found);
  hv::Ref<Interactable> eater = eating(e)->self<Interactable>();
  const Plan plan = *planFor(*hv::PhysicsWorld::of(e), *eater);
  const std::string name = eater->npc ? eater->npc->npcName : eater->gameObject().name();
  s->setField("eater", fmt::format("\"{}\"", name));
  hv::Ref<BentoScript> box = eater->bentoScript;
  placePlayer(e, plan.from, plan.way);
  hv::RoutineHandle knife = s->startRoutine(takeToolInHand(s, "Knife"));
  co_await knife;

  s->expect("the knife thrown, and the student up from the bench with its lunch left on the seat");
  auto* sounds = e.findObjectOfType<DistractingSoundScript>();
  if (!sounds) {
    s->fail("the school has no noise service");
    co_return;
  }
  const int before = sounds->soundsProduced();
  hv::RoutineHandle throwKey = s->startRoutine(tapKey(s, hv::Key::T));
  co_await throwKey;
  auto heard = [sounds, before] { return sounds->soundsProduced() > before; };
  co_await hv::WaitUntil(heard);
  auto up = [eater, box] {
    Interactable* n = eater.live();
    BentoScript* b = box.live();
    return !n || !b || (!n->isSitting && b->transform().parent() == nullptr && b->bentoTrigger->enabled());
  };
  co_await hv::WaitUntil(up);
  if (!eater.alive() || !box.alive()) {
    s->fail("the student or its lunch is gone");
    co_return;
  }
  s->setField("lunch_on_seat", "1");
  s->expect("the student walking over to where the knife fell");
  const hv::Vec3 seatAt = eater->placeTaken.alive() ? eater->placeTaken->transform().position() : plan.seatFront;
  auto walkedOff = [eater, seatAt] {
    Interactable* n = eater.live();
    return !n || n->isSitting || hv::Vec3::distance(n->transform().position(), seatAt) > kEaterWalkedOff;
  };
  co_await hv::WaitUntil(walkedOff);
  if (!eater.alive() || eater->isSitting) {
    s->fail("the student sat down again without walking over");
    co_return;
  }

  s->expect("the player walking up to the seat, offered the lunch box, and poisoning it");
  hv::GameObject* mark = e.createObject("SeatFront");
  mark->transform().setPosition(plan.seatFront);
  auto boxOffered = [&e, box] {
    InteractionScript* h = hands(e);
    return h && h->conditionalInteractableObject.alive() && h->conditionalInteractableObject.get() == box.get();
  };
  hv::RoutineHandle toBox = s->startRoutine(walkTo(s, mark->ref(), 0.2f, boxOffered));
  co_await toBox;
  e.destroy(mark);
  if (!boxOffered()) {
    s->fail("the lunch box was not offered at the seat (back in its owner's hand?)");
    co_return;
  }
  auto spoiled = [box] { return !box.alive() || box->isSpoiled; };
  hv::RoutineHandle mix = s->startRoutine(holdInteraction(s, spoiled));
  co_await mix;
  s->setField("spoiled", box.alive() && box->isSpoiled ? "1" : "0");
  s->setField("poison_left", carriesPoison(e) ? "1" : "0");
  auto handsBack = [&e] { return hands(e) && !hands(e)->isPerformingASpecialAction; };
  co_await hv::WaitUntil(handsBack);

  s->expect("the player stepping back, and the student back on the bench, poisoned by its lunch");
  hv::GameObject* back = e.createObject("StepBack");
  back->transform().setPosition(plan.from);
  hv::RoutineHandle away = s->startRoutine(walkTo(s, back->ref(), kReach));
  co_await away;
  e.destroy(back);
  auto poisoned = [eater] { return !eater.alive() || eater->isBeingKilled; };
  co_await hv::WaitUntil(poisoned);
  s->setField("poisoned", "1");

  s->expect("the poisoned student down as a body");
  auto down = [&e, name] {
    PoliceInvestigationScript* registry = PoliceInvestigationScript::Singleton(e);
    if (!registry) return false;
    for (auto& r : registry->corpsesOnTerritory)
      if (CorpsePropertiesScript* c = r.live(); c && c->victimName == name) return true;
    return false;
  };
  co_await hv::WaitUntil(down);
  for (auto& r : PoliceInvestigationScript::Singleton(e)->corpsesOnTerritory)
    if (CorpsePropertiesScript* c = r.live(); c && c->victimName == name)
      s->setField("body_state", std::to_string(static_cast<int>(c->bodyState)));
  s->pass();
}

}  // namespace

HV_REGISTER_SCENARIO(poisonedLunch, "poisoned-lunch",
                     "pick up the rat poison, draw a student eating on a bench away with a thrown knife, poison the lunch it left "
                     "on the seat: it comes back, eats and is poisoned",
                     kTimeLimit, [](hv::Scenario& s) { return play(&s); });
