/*
 * Runs text labels and a frame rate counter inside a real engine and checks the strings they show.
 * The locale tests write a small English and German string table to disk, start an engine on that
 * directory, bind labels to table entries, then switch locale and compare texts. The frame rate
 * test advances the engine by steps of known length, so the expected figure follows from the step
 * alone.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/data/Localization.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/FrameRateCounter.h"
#include "platform/ui/Text.h"
#include "support/TestWorld.h"

namespace hv {
namespace {

void writeFile(const std::filesystem::path& p, const std::string& text) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p) << text;
}

// An engine whose content holds one string table in English and German.
struct LocalizedWorld {
  // Declared before the engine because members are initialised in this order: the engine's
  // initialiser passes this path through prepare(), which puts both tables on disk before the
  // engine is constructed.
  std::string content = hvtest::freshDir("ui-strings");
  Engine engine;
  static EngineConfig config(const std::string& content) {
    auto c = hvtest::testConfig("ui-strings");
    c.contentDir = content;
    return c;
  }
  LocalizedWorld() : engine(config(prepare(content))) {}
  static const std::string& prepare(const std::string& dir) {
    writeFile(dir + "/strings/Menu/en.json", R"({"Resume": "Resume", "Day": "Day {0}"})");
    writeFile(dir + "/strings/Menu/de.json", R"({"Resume": "Fortsetzen", "Day": "Tag {0}"})");
    return dir;
  }
  // All labels of one world share a single canvas, created by the first call and found by name
  // afterwards.
  Text* label(const std::string& name) {
    auto* canvas = engine.find("Canvas") ? engine.find("Canvas") : engine.createObject("Canvas");
    if (!canvas->getComponent<Canvas>()) canvas->addComponent<Canvas>();
    return engine.createObject(name, &canvas->transform())->addComponent<Text>();
  }
};

TEST(Text, a_localized_label_follows_the_selected_locale_with_its_arguments) {
  LocalizedWorld w;
  auto* resume = w.label("Resume");
  auto* day = w.label("Day");
  resume->setLocalizedString({"Menu", "Resume", {}});
  day->setLocalizedString({"Menu", "Day", {"3"}});
  EXPECT_EQ(resume->text(), "Resume");
  EXPECT_EQ(day->text(), "Day 3");

  ASSERT_TRUE(w.engine.localization().selectLocale("de"));
  EXPECT_EQ(resume->text(), "Fortsetzen");
  EXPECT_EQ(day->text(), "Tag 3");
  w.engine.localization().selectLocale("en");
  EXPECT_EQ(resume->text(), "Resume");
}

TEST(Text, a_disabled_label_catches_up_when_enabled_and_plain_text_drops_the_binding) {
  LocalizedWorld w;
  auto* resume = w.label("Resume");
  auto* tip = w.label("Tip");
  resume->setLocalizedString({"Menu", "Resume", {}});
  tip->setLocalizedString({"Menu", "Resume", {}});
  // The object goes inactive before the locale changes, so the label keeps its English text until
  // it is activated again.
  resume->gameObject().setActive(false);
  tip->setText("Hold to interact");

  w.engine.localization().selectLocale("de");
  EXPECT_EQ(resume->text(), "Resume");
  EXPECT_EQ(tip->text(), "Hold to interact");
  resume->gameObject().setActive(true);
  EXPECT_EQ(resume->text(), "Fortsetzen");
}

TEST(Text, a_destroyed_label_no_longer_listens_for_locale_changes) {
  LocalizedWorld w;
  auto* gone = w.label("Gone");
  gone->setLocalizedString({"Menu", "Resume", {}});
  w.engine.destroy(&gone->gameObject());
  // The step gives the destruction a frame to complete before the locale changes.
  w.engine.step(1.0 / 60);
  w.engine.localization().selectLocale("de");
  auto* fresh = w.label("Fresh");
  fresh->setLocalizedString({"Menu", "Resume", {}});
  EXPECT_EQ(fresh->text(), "Fortsetzen");
}

TEST(FrameRateCounter, shows_the_whole_frames_per_second_of_real_time_on_its_label) {
  hvtest::TestWorld w("fps");
  auto* counter = w.make("Fps")->addComponent<FrameRateCounter>();
  w.engine.setTimeScale(0);  // a paused game still shows its real frame rate
  w.step(31);
  // Only the counter was added to the object, so a label found here was supplied by the counter
  // itself.
  auto* label = counter->gameObject().getComponent<Text>();
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), "60 FPS");
  // Thirty frames of 1/30 s make one full second at the new rate.
  w.engine.stepFrames(30, 1.0 / 30);
  EXPECT_EQ(label->text(), "30 FPS");
}

}  // namespace
}  // namespace hv
