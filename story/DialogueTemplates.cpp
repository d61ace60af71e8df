// The conversation's interface as templates: the talk ring (Talk, Task, Ask, Bye) and the ask
// ring (Help me, Come with me, Report crime, Do the job, Back) around one point on the right of
// the screen, the line label low in the middle, and the two rings that float over a following
// NPC. The school's wiring places the interface under its "Canvas" and hands it the scene.
#include <functional>
#include <string>

#include "platform/anim/ClipPlayer.h"
#include "platform/core/Engine.h"
#include "platform/data/Resources.h"
#include "platform/render/Material.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "story/DialogueScript.h"
#include "story/DialogueTemplates.h"
#include "story/FollowingCharacterCircle.h"

namespace {

// Button colours group the actions: blue for Talk, Task and Back, violet for asking, red for Bye
// and Do the job.
constexpr hv::Color kTalkColor{0.25f, 0.5f, 0.85f, 0.92f};
constexpr hv::Color kAskColor{0.55f, 0.35f, 0.75f, 0.92f};
constexpr hv::Color kByeColor{0.7f, 0.25f, 0.3f, 0.92f};
constexpr hv::Color kHub{0.05f, 0.05f, 0.08f, 0.7f};
// Fractions of the parent's rect, not pixels; both rings use this anchor, so one takes the other's
// place on screen.
const hv::Vec2 kRingCentre{0.8f, 0.32f};
const hv::Vec2 kButtonSize{170, 52};

// Adds a child placed at anchor, a fraction of the parent's rect, plus the offset pos, which is
// zero unless given.
hv::GameObject* box(hv::Engine& e, hv::GameObject& parent, const std::string& name, hv::Vec2 anchor, hv::Vec2 size, hv::Vec2 pos = {}) {
  hv::GameObject* g = e.createObject(name, &parent.transform());
  hv::RectTransform::of(*g).anchorAt(anchor, size, pos);
  return g;
}

// Builds both rings and wires their buttons to one DialogueScript. The builder lives only while
// buildDialogueInterface runs, so nothing that outlasts the build may keep a pointer to it.
struct RingBuilder {
  hv::Engine& e;
  hv::Ref<DialogueScript> dialogue;

  // The 2 by 2 rect is practically a point, so button offsets count from the ring's centre. Both
  // rings carry the open and close clips under the same names; only the ask ring gets the third
  // clip, kAskRingClose, with the same shrinking curve.
  hv::GameObject* ring(hv::GameObject& root, const std::string& name, bool ask) {
    hv::GameObject* g = box(e, root, name, kRingCentre, {2, 2});
    auto* clips = g->addComponent<hv::ClipPlayer>();
    // The braces hold two objects, so json makes an array of them, which the push_back below can
    // extend.
    nlohmann::json list = {DialogueTemplates::scaleClip(DialogueScript::kTalkRingOpen, 0, 1, DialogueTemplates::kOpenSeconds),
                           DialogueTemplates::scaleClip(DialogueScript::kTalkRingClose, 1, 0, DialogueTemplates::kCloseSeconds)};
    if (ask) list.push_back(DialogueTemplates::scaleClip(DialogueScript::kAskRingClose, 1, 0, DialogueTemplates::kCloseSeconds));
    clips->loadClips(nlohmann::json{{"clips", list}});
    // Closed until a conversation opens it.
    g->transform().setLocalScale({0, 0, 1});
    // The clips move only the scale and never touch this group, so whatever opens the ring must
    // also switch interactable and blocksRaycasts on, or its buttons stay dead at full size.
    auto* group = g->addComponent<hv::CanvasGroup>();
    group->interactable = false;
    group->blocksRaycasts = false;
    hv::GameObject* hub = box(e, *g, "Hub", {0.5f, 0.5f}, {26, 26});
    hub->addComponent<hv::Image>()->color = kHub;
    return g;
  }

  // The caption is a key into kLinesTable, not the text to show, so a new button needs an entry
  // there. The returned button lets the caller attach more to it.
  hv::Button* button(hv::GameObject& ring, const std::string& name, hv::Vec2 pos, hv::Color c, const std::string& caption,
                     std::function<void(DialogueScript&)> act) {
    hv::GameObject* g = box(e, ring, name, {0.5f, 0.5f}, kButtonSize, pos);
    auto* backing = g->addComponent<hv::Image>();
    backing->color = c;
    auto* b = g->addComponent<hv::Button>();
    DialogueTemplates::label(e, *g, "Text", 22)->setLocalizedString({DialogueScript::kLinesTable, caption, {}});
    // Copied to a local so that the listener captures the reference itself; capturing the member
    // would capture this, and the builder is gone before a click can come.
    hv::Ref<DialogueScript> d = dialogue;
    b->onClick.addListener([d, act] {
      // A click after the DialogueScript has gone does nothing.
      if (DialogueScript* s = d.live()) act(*s);
    });
    return b;
  }
};

void buildDialogueInterface(hv::Engine& e, hv::GameObject& root) {
  hv::RectTransform::of(root).stretchToParent();
  auto* dialogue = root.addComponent<DialogueScript>();
  // The component has to exist before the builder, since each button's listener takes its
  // reference from here.
  RingBuilder b{e, dialogue->self<DialogueScript>()};

  hv::GameObject* talk = b.ring(root, DialogueTemplates::kTalkRing, false);
  // Offsets keep the 170 by 52 buttons apart: Talk at y 80 reaches down to 54, while Task and Bye
  // at y 0 reach up only to 26.
  b.button(*talk, "TalkButton", {0, 80}, kTalkColor, "TalkButton", [](DialogueScript& d) { d.OnTalkButtonPressed(); });
  b.button(*talk, "TaskButton", {120, 0}, kTalkColor, "TaskButton", [](DialogueScript& d) { d.OnTaskButtonPressed(); });
  b.button(*talk, "AskButton", {0, -80}, kAskColor, "AskButton", [](DialogueScript& d) { d.OpenAskButtons(true); });
  b.button(*talk, "ByeButton", {-120, 0}, kByeColor, "ByeButton", [](DialogueScript& d) { d.OnByeButtonPressed(); });
  dialogue->talkButtonsAnim = hv::refOf(talk->getComponent<hv::ClipPlayer>());

  hv::GameObject* ask = b.ring(root, DialogueTemplates::kAskRing, true);
  b.button(*ask, "HelpMeButton", {0, 110}, kAskColor, "HelpMeButton", [](DialogueScript& d) { d.OnHelpMeButtonPressed(); });
  b.button(*ask, "ComeWithMeButton", {130, 40}, kAskColor, "ComeWithMeButton", [](DialogueScript& d) { d.ComeWithMe(); });
  // Report and Do the job are kept in variables because they get their own visibility below. At x
  // 110 and -110, each 170 wide, they leave a gap of 50 between them.
  hv::Button* report = b.button(*ask, "ReportCrimeButton", {110, -70}, kAskColor, "ReportCrimeButton",
                                [](DialogueScript& d) { d.OnReportCrimeButtonPressed(); });
  hv::Button* job = b.button(*ask, "DoTheJobButton", {-110, -70}, kByeColor, "DoTheJobButton",
                             [](DialogueScript& d) { d.OnEliminateTargetButtonPressed(); });
  b.button(*ask, "BackButton", {-130, 40}, kTalkColor, "BackButton", [](DialogueScript& d) { d.OpenAskButtons(false); });
  dialogue->askButtonsAnim = hv::refOf(ask->getComponent<hv::ClipPlayer>());
  // These two buttons start hidden, each under its own group, so DialogueScript can show either
  // one without changing the rest of the ask ring.
  auto* reportGroup = report->gameObject().addComponent<hv::CanvasGroup>();
  reportGroup->setVisible(false);
  dialogue->reportCrimeButtonCG = hv::refOf(reportGroup);
  dialogue->reportCrimeButton = hv::Ref<hv::Selectable>(report);
  auto* jobGroup = job->gameObject().addComponent<hv::CanvasGroup>();
  jobGroup->setVisible(false);
  dialogue->doTheJobButtonCG = hv::refOf(jobGroup);
  dialogue->doTheJobButton = hv::Ref<hv::Selectable>(job);

  hv::GameObject* line = box(e, root, DialogueTemplates::kLineLabel, {0.5f, 0.16f}, {1000, 60});
  hv::Text* text = DialogueTemplates::label(e, *line, "Text", 30);
  // Empty until a line is spoken; DialogueScript reaches the label through inttxt.
  text->setText("");
  dialogue->inttxt = hv::refOf(text);
}
HV_REGISTER_TEMPLATE(DialogueTemplates::kInterfacePath, buildDialogueInterface);

// Shared by both follow rings, which differ only in colour and time. The root is its own
// rootObject, so the whole ring goes when the time is up.
void buildCircle(hv::GameObject& root, hv::Color c, float seconds) {
  auto* circle = root.addComponent<FollowingCharacterCircle>();
  circle->rootObject = root.ref();
  // Must be set before start() runs, because Init copies it into timer once; a later change would
  // alter the fill but not the time left.
  circle->timeToLive = seconds;
  auto* sprite = root.addComponent<hv::SpriteRenderer>();
  sprite->size = {0.32f, 0.32f};
  sprite->color = c;
  // The material starts the same for each ring; the fill angle comes from
  // FollowingCharacterCircle, which writes it to the sprite's property block on update.
  sprite->material = hv::Material::create("RadialFill", hv::Color::white(), "FollowCircleFill");
  circle->circleSprite = hv::refOf(sprite);
}

void buildFollowingCircle(hv::Engine&, hv::GameObject& root) {
  buildCircle(root, {0.45f, 0.8f, 1.0f, 0.95f}, static_cast<float>(DialogueTemplates::kFollowSeconds));
}
HV_REGISTER_TEMPLATE(DialogueTemplates::kFollowingCirclePath, buildFollowingCircle);

void buildInvestigatingCircle(hv::Engine&, hv::GameObject& root) {
  buildCircle(root, {1.0f, 0.55f, 0.2f, 0.95f}, static_cast<float>(DialogueTemplates::kFollowToReportSeconds));
}
HV_REGISTER_TEMPLATE(DialogueTemplates::kInvestigatingCirclePath, buildInvestigatingCircle);

}  // namespace

// Opening gives the keys (0, 0) and (0.2, 1) on both axes. The empty path targets the object that
// holds the player, and z is left alone. Pairs that begin with a string become object members,
// while the numeric key pairs stay arrays.
nlohmann::json DialogueTemplates::scaleClip(const std::string& name, float from, float to, double length) {
  nlohmann::json curves = nlohmann::json::array();
  for (const char* axis : {"localScale.x", "localScale.y"})
    curves.push_back({{"path", ""}, {"property", axis}, {"keys", {{0, from}, {length, to}}}});
  return {{"name", name}, {"length", length}, {"wrap", "once"}, {"curves", curves}};
}

// Sets the look only; the caller supplies the text, either localized or plain.
hv::Text* DialogueTemplates::label(hv::Engine& e, hv::GameObject& parent, const std::string& name, float size) {
  hv::GameObject* g = e.createObject(name, &parent.transform());
  hv::RectTransform::of(*g).stretchToParent();
  auto* t = g->addComponent<hv::Text>();
  t->fontSize = size;
  t->alignment = hv::UiTextAlign::Center;
  t->color = hv::Color::white();
  t->outlineWidth = 2;
  return t;
}
