// A full school day's save and load: every NPC of the roster in the school, 25 bodies lying
// about and 20 tools on the ground. The save is the record filled from the scene, written as
// JSON, the screen's thumbnail captured and encoded, and both files written (the capture's one
// second of game time is left out: it is a wait, not work). The load is the record read and
// checked, and its bodies and tools put back into the scene.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>

#include "bench/BenchSupport.h"
#include "core/GameScript.h"
#include "core/SaveInfo.h"
#include "crime/CorpsePropertiesScript.h"
#include "crime/PoliceInvestigationScript.h"
#include "npc/ListOfNPCs.h"
#include "npc/NPCScript.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/RunRegistry.h"
#include "platform/data/Files.h"
#include "platform/data/Resources.h"
#include "platform/render/ScreenCapture.h"
#include "player/ListOfTools.h"
#include "player/ToolInteractable.h"

namespace {

struct SavedSchool {
  hv::Engine engine{bench::benchConfig("saves", true, 7)};
  GameScript* hub = nullptr;
  SavedSchool() {
    hv::Log::setEcho(false);
    hv::StartupRegistry::hook()(engine);
    for (int i = 0; i < 600 && !(hub && !hub->listofnpcs.empty()); ++i) {
      engine.step(1.0 / 60.0);
      hub = GameScript::Singleton(engine);
    }
    engine.stepFrames(120, 1.0 / 60.0);
    // 25 bodies, one of each roster name, posed where they fell; 20 tools lying about.
    auto* registry = PoliceInvestigationScript::Singleton(engine);
    for (std::size_t i = 0; i < hub->allNPCDefinitions->npcs.size() && i < 25; ++i) {
      auto def = hub->allNPCDefinitions->At(i);
      SerializableBodyInfo b;
      b.npcName = def->npcName;
      b.bodyState = 2;
      for (int k = 0; k < 16; ++k) b.posAndRotofChildren.push_back(PosAndRot({float(i), 0.2f * k, -20.0f}, {0, 0, 0, 1}));
      hub->SpawnRagdollFromSavedGame(def, b);
    }
    auto tools = ListOfTools::load(engine);
    for (int i = 0; i < 20 && tools && !tools->tools.empty(); ++i) {
      ToolInteractable* t = hub->InstantiateTool(tools->tools[static_cast<std::size_t>(i) % tools->tools.size()], {float(i), 0.1f, -10});
      if (t) t->isBloody = i % 2 == 0;
    }
    engine.step(1.0 / 60.0);
    (void)registry;
  }
  std::string path(const char* ext) { return engine.files().persistentDataPath() + "/Bench" + ext; }
};

SavedSchool& school() {
  static SavedSchool s;
  return s;
}

void BM_SaveSchoolDay(benchmark::State& state) {
  SavedSchool& s = school();
  std::size_t bytes = 0, bodies = 0;
  for (auto _ : state) {
    SaveInfo record = s.hub->AssignSaveData(false);
    auto text = record.ToJson();
    hv::Bitmap picture = hv::ScreenCapture::capture(3);
    auto png = hv::ScreenCapture::encodePng(picture);
    hv::Files::writeBytes(s.path(".png"), png);
    hv::Files::writeText(s.path(".vurk"), *text);
    bytes = text->size();
    bodies = record.ragdollInfos.size();
  }
  state.counters["record_bytes"] = static_cast<double>(bytes);
  state.counters["bodies"] = static_cast<double>(bodies);
}
BENCHMARK(BM_SaveSchoolDay)->Unit(benchmark::kMillisecond);

// The save without its thumbnail: the record alone.
void BM_SaveRecordOnly(benchmark::State& state) {
  SavedSchool& s = school();
  for (auto _ : state) {
    SaveInfo record = s.hub->AssignSaveData(false);
    auto text = record.ToJson();
    hv::Files::writeText(s.path(".vurk"), *text);
  }
}
BENCHMARK(BM_SaveRecordOnly)->Unit(benchmark::kMillisecond);

// The thumbnail's encoding alone: of the headless frame (flat rows, as in the save above) and
// of a frame of noise, where nothing repeats: the most a screen-sized picture can cost.
void BM_EncodeThumbnail(benchmark::State& state) {
  hv::Bitmap picture = hv::ScreenCapture::capture(3);
  if (state.range(0)) {
    std::mt19937 random(3);
    for (std::uint8_t& b : picture.pixels) b = static_cast<std::uint8_t>(random());
  }
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto png = hv::ScreenCapture::encodePng(picture);
    benchmark::DoNotOptimize(png.data());
    bytes = png.size();
  }
  state.counters["png_bytes"] = static_cast<double>(bytes);
  state.counters["width"] = picture.width;
}
BENCHMARK(BM_EncodeThumbnail)->ArgName("noise")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_LoadSchoolDay(benchmark::State& state) {
  SavedSchool& s = school();
  hv::Files::writeText(s.path(".vurk"), *s.hub->AssignSaveData(false).ToJson());
  auto tools = ListOfTools::load(s.engine);
  for (auto _ : state) {
    auto text = hv::Files::readRegularFile(s.path(".vurk"), SaveInfo::kMaxFileBytes);
    std::string why;
    auto record = SaveInfo::FromJson(*text, SaveInfo::Reader::School, s.hub->SaveNames(), why);
    for (const SerializableBodyInfo& b : record->ragdollInfos)
      if (auto def = s.hub->allNPCDefinitions->Find(b.npcName)) s.hub->SpawnRagdollFromSavedGame(def, b);
    for (const SerializableToolInfo& t : record->toolsOnGroundInfos) s.hub->SpawnToolFromSave(tools->byId(t.toolID), t);
    state.PauseTiming();
    // The copies go again, so every round loads into the same school.
    auto* registry = PoliceInvestigationScript::Singleton(s.engine);
    std::size_t keepBodies = record->ragdollInfos.size(), keepTools = record->toolsOnGroundInfos.size();
    for (std::size_t i = keepBodies; i < registry->corpsesOnTerritory.size(); ++i)
      if (auto* c = registry->corpsesOnTerritory[i].live()) s.engine.destroy(&c->gameObject());
    registry->corpsesOnTerritory.resize(keepBodies);
    for (std::size_t i = keepTools; i < registry->toolsOnTerritory.size(); ++i)
      if (auto* t = registry->toolsOnTerritory[i].live()) s.engine.destroy(&t->gameObject());
    registry->toolsOnTerritory.resize(keepTools);
    s.engine.step(1.0 / 60.0);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LoadSchoolDay)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
