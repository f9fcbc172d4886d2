/*
 * Holds the spelling of the preference store's keys in one place, so that code writing a value and
 * code reading it agree. The strings, not the constant names, identify saved values: changing one,
 * even in its case, leaves the player's earlier value unread under the old key.
 */
#pragma once
// Every key the game keeps in the preference store. Only "looksens" is a float.
#include <string>

namespace gorvo::keys {

inline constexpr const char* kNewGameStarted = "newGameStarted";
inline constexpr const char* kLevelManager = "levelmanager";
inline constexpr const char* kPortalIndex = "PortalIndex";
inline constexpr const char* kLookSens = "looksens";
// Stored as an integer: 1 English, 2 Spanish, 3 Russian. The caption and settings code take 1 when
// it is absent.
inline constexpr const char* kLanguage = "Language";
inline constexpr const char* kCheckDeviceLanguage = "checkDeviceLanguage";
inline constexpr const char* kMusicIndex = "musicIndex";
// The bonus level's best score, read by Record::onStart and written by Record::SaveRecord.
inline constexpr const char* kRecordCounter = "recordCounter";

// Key items, under their pickups' names.
inline constexpr const char* kGarageKey = "GarageKey";
inline constexpr const char* kCrowBar = "CrowBar";
inline constexpr const char* kHairPin = "HairPin";
inline constexpr const char* kCanister = "Canister";

// World flags.
inline constexpr const char* kWakeUpScene = "WakeUpScene";
inline constexpr const char* kClosetFalled = "ClosetFalled";
inline constexpr const char* kOwnerRoomOpened = "OwnerRoomOpened";
inline constexpr const char* kStairAtticDowned = "StairAtticDowned";
inline constexpr const char* kGorvoReleased = "GorvoReleased";
inline constexpr const char* kGorvoReleased1 = "GorvoReleased1";
inline constexpr const char* kWindowStone = "WindowStone";
inline constexpr const char* kCarEscaped = "CarEscaped";
inline constexpr const char* kCloseBoardsItem = "CloseBoardsItem";
inline constexpr const char* kBridgeBoards = "BridgeBoards";
inline constexpr const char* kGorvoArea = "GorvoArea";

// Collectable slot i (0..14): "CollectIndex", then "CollectIndex1" ... "CollectIndex14".
inline constexpr int kCollectables = 15;
// Does not check i: 15 would give "CollectIndex15", outside the slots, so callers keep it below
// kCollectables.
inline std::string collectIndex(int i) {
    return i == 0 ? "CollectIndex" : "CollectIndex" + std::to_string(i);
}

} // namespace gorvo::keys
