// Templates of the game core: the cross-scene handler with its loading overlay, and the fade
// overlay of the hub.
#include "core/InfoHandlerScript.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "core/UiClipPlayer.h"
#include "platform/core/Engine.h"
#include "platform/data/Resources.h"

namespace {

void buildInformationHandler(hv::Engine&, hv::GameObject& root) {
  auto* h = root.addComponent<InfoHandlerScript>();
  h->loadingScreen = "InformationHandler/LoadingScreen";
  h->senpaiObjectives = {{"GameStrings", "SenpaiFirstLevel"},
                         {"GameStrings", "SenpaiSecondLevel"},
                         {"GameStrings", "SenpaiThirdLevel"},
                         {"GameStrings", "SenpaiAttractionBroken"},
                         {"GameStrings", "SenpaiTooLate"}};
}
HV_REGISTER_TEMPLATE("InformationHandler", buildInformationHandler);

void buildLoadingScreen(hv::Engine& e, hv::GameObject& root) {
  // The overlay covers the whole screen: the picture full size, the caption in a corner.
  hv::RectTransform::of(root).stretchToParent();
  hv::GameObject* picture = e.createObject("Picture", &root.transform());
  picture->addComponent<hv::Image>()->sprite = "LoadingScreenCover/1";
  hv::RectTransform::of(*picture).stretchToParent();
  hv::GameObject* caption = e.createObject("Caption", &root.transform());
  caption->addComponent<hv::Text>()->setText("Loading...");
  auto& captionRect = hv::RectTransform::of(*caption);
  captionRect.setAnchors({0.9f, 0.05f}, {0.9f, 0.05f});
  captionRect.sizeDelta = {200, 40};
  auto* clips = root.addComponent<UiClipPlayer>();
  clips->clipLengths = {{"MainMenu_OnStart", 1.0f}, {"MainMenu_FadeOut", 1.0f}};
}
HV_REGISTER_TEMPLATE("InformationHandler/LoadingScreen", buildLoadingScreen);

void buildFadeOutBackground(hv::Engine& e, hv::GameObject& root) {
  hv::RectTransform::of(root).stretchToParent();
  root.addComponent<hv::Image>()->color = hv::Color::black();
  auto* clips = root.addComponent<UiClipPlayer>();
  clips->clipLengths = {{"MainMenu_FadeOut", 1.0f}, {"MainMenu_OnStart", 1.0f}};
}
HV_REGISTER_TEMPLATE("UI/FadeOutBackground", buildFadeOutBackground);

}  // namespace
