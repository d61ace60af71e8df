#pragma once
// The quest items and quest objects by the ids and names the school's quests know them by.
#include <string>

#include "player/ItemScript.h"

class GameScript;

namespace questitems {

inline constexpr int kCheeseId = 15;
inline constexpr int kFlaskId = 16;
inline constexpr int kLoveLetterId = 17;
inline constexpr int kTestsId = 18;
inline constexpr int kRewrittenTestsId = 19;
inline constexpr int kSketchbookId = 20;
// The tool Quellor asks for.
inline constexpr int kKatanaToolId = 13;

inline constexpr int kCheeseCount = 8;
inline constexpr int kFlaskCount = 5;

inline const std::string kCheesePiecesObject = "PiecesOfCheese";
inline const std::string kFlasksObject = "Flasks";
inline const std::string kSketchbookTemplate = "QuestPrefabs/Sketchbook";

// The hub's one shared definition of that item; null when the game lacks it.
ItemRef byId(const GameScript& hub, int itemID);

}  // namespace questitems
