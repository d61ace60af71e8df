// Templates of the game core: the cross-scene handler with its loading overlay, and the fade
// overlay of the hub.
#include "core/InfoHandlerScript.h"
#include "core/SpriteImage.h"
#include "core/TextLabel.h"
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
  hv::GameObject* picture = e.createObject("Picture", &root.transform());
  picture->addComponent<SpriteImage>()->sprite = "LoadingScreenCover/1";
  hv::GameObject* caption = e.createObject("Caption", &root.transform());
  caption->addComponent<TextLabel>()->text = "Loading...";
  auto* clips = root.addComponent<UiClipPlayer>();
  clips->clipLengths = {{"MainMenu_OnStart", 1.0f}, {"MainMenu_FadeOut", 1.0f}};
}
HV_REGISTER_TEMPLATE("InformationHandler/LoadingScreen", buildLoadingScreen);

void buildFadeOutBackground(hv::Engine& e, hv::GameObject& root) {
  root.addComponent<SpriteImage>()->sprite = "";
  auto* clips = root.addComponent<UiClipPlayer>();
  clips->clipLengths = {{"MainMenu_FadeOut", 1.0f}, {"MainMenu_OnStart", 1.0f}};
}
HV_REGISTER_TEMPLATE("UI/FadeOutBackground", buildFadeOutBackground);

}  // namespace
