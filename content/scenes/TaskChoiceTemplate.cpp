// The task choice as a template: the task's text over an Accept and a Deny button, on the
// right in the talk ring's place, closed (scaled to nothing) until a proposal opens it.
#include <string>

#include "content/wiring/QuestWiring.h"
#include "platform/anim/ClipPlayer.h"
#include "platform/core/Engine.h"
#include "platform/data/Resources.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "story/DialogueScript.h"
#include "story/DialogueTemplates.h"

namespace {

constexpr hv::Color kAcceptColor{0.2f, 0.6f, 0.3f, 0.92f};
constexpr hv::Color kDenyColor{0.7f, 0.25f, 0.3f, 0.92f};
constexpr hv::Color kPanelColor{0.05f, 0.05f, 0.08f, 0.75f};

hv::Button* choiceButton(hv::Engine& e, hv::GameObject& parent, const std::string& name, hv::Vec2 pos, hv::Color c,
                         const std::string& caption) {
  hv::GameObject* g = e.createObject(name, &parent.transform());
  hv::RectTransform::of(*g).anchorAt({0.5f, 0.5f}, {170, 52}, pos);
  g->addComponent<hv::Image>()->color = c;
  auto* b = g->addComponent<hv::Button>();
  DialogueTemplates::label(e, *g, "Text", 24)->setLocalizedString({"NPCTasks", caption, {}});
  return b;
}

void buildTaskChoice(hv::Engine& e, hv::GameObject& root) {
  // Where the talk ring stands, which is closed while the choice is open.
  hv::RectTransform::of(root).anchorAt({0.76f, 0.34f}, {560, 190});
  auto* clips = root.addComponent<hv::ClipPlayer>();
  clips->loadClips(nlohmann::json{{"clips",
                                   {DialogueTemplates::scaleClip(DialogueScript::kTaskChoiceOpen, 0, 1, DialogueTemplates::kOpenSeconds),
                                    DialogueTemplates::scaleClip(DialogueScript::kTaskChoiceClose, 1, 0, DialogueTemplates::kCloseSeconds)}}});
  root.transform().setLocalScale({0, 0, 1});
  root.addComponent<hv::Image>()->color = kPanelColor;
  hv::GameObject* info = e.createObject(QuestWiring::kTaskInfoLabel, &root.transform());
  hv::RectTransform::of(*info).anchorAt({0.5f, 0.72f}, {540, 90});
  DialogueTemplates::label(e, *info, "Text", 26)->setText("");
  choiceButton(e, root, QuestWiring::kAcceptButton, {-100, -50}, kAcceptColor, "AcceptButton");
  choiceButton(e, root, QuestWiring::kDenyButton, {100, -50}, kDenyColor, "DenyButton");
}

}  // namespace

HV_REGISTER_TEMPLATE(QuestWiring::kTaskChoicePath, buildTaskChoice);
