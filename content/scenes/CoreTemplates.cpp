// Templates of the game core: the cross-scene handler with its loading overlay, and the fade
// overlay of the hub.
#include "core/InfoHandlerScript.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/anim/ClipPlayer.h"
#include "platform/core/Engine.h"
#include "platform/data/Resources.h"

namespace {

// The two clips of every full-screen fade: the overlay's alpha from clear to black and back.
void addFadeClips(hv::GameObject& root) {
  auto* clips = root.addComponent<hv::ClipPlayer>();
  clips->loadClips(nlohmann::json{
      {"defaultClip", "MainMenu_OnStart"},
      {"clips",
       {{{"name", "MainMenu_OnStart"}, {"length", 1.0}, {"curves", {{{"path", ""}, {"property", "color.a"}, {"keys", {{0, 1}, {1, 0}}}}}}},
        {{"name", "MainMenu_FadeOut"}, {"length", 1.0}, {"curves", {{{"path", ""}, {"property", "color.a"}, {"keys", {{0, 0}, {1, 1}}}}}}}}}});
}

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
}
HV_REGISTER_TEMPLATE("InformationHandler/LoadingScreen", buildLoadingScreen);

void buildFadeOutBackground(hv::Engine& e, hv::GameObject& root) {
  hv::RectTransform::of(root).stretchToParent();
  auto* image = root.addComponent<hv::Image>();
  image->color = hv::Color{0, 0, 0, 0};
  addFadeClips(root);
}
HV_REGISTER_TEMPLATE("UI/FadeOutBackground", buildFadeOutBackground);

}  // namespace
