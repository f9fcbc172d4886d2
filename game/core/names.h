/*
 * Holds compile-time constants only; inline gives the whole program one copy of each. The texts
 * are matched by content at run time, through calls such as compareTag and findWithTag, so a
 * misspelt one still compiles and simply matches nothing. A few texts occur twice under different
 * constants because they name different kinds of thing, and changing one leaves the other as it
 * was.
 */
#pragma once
// The names that the scenes and the behaviours share: tags, object names, scene names, animation
// triggers, states and parameters, virtual input names. Every behaviour uses these constants;
// the scene files spell the same texts.
namespace gorvo::names {

// Tags.
inline constexpr const char* kPlayerTag = "Player";
// Given to an enemy the moment a projectile kills him, so that a second bullet no longer finds
// kEnemyTag on him and one death is reported once.
inline constexpr const char* kUntagged = "Untagged";
// As he starts, the enemy looks for a match on the object with this tag: with one he hunts,
// without one he patrols.
inline constexpr const char* kGameManagerTag = "GameManager";
// EnemySpawner::nextFallen compares with its own literal of this text, so the two must change
// together.
inline constexpr const char* kEnemyTag = "Enemy";
inline constexpr const char* kEnemySpawnerTag = "EnemySpawner";
inline constexpr const char* kInventoryTag = "Inventory";
inline constexpr const char* kControlsTag = "Controls";
inline constexpr const char* kViewDirectionMarkerTag = "ViewDirectionMarker";
inline constexpr const char* kWaypointTag = "Waypoint";
inline constexpr const char* kBulletTag = "Bullet";
inline constexpr const char* kLogTag = "Log";
inline constexpr const char* kMagnetTag = "Magnet";
inline constexpr const char* kWoodFloor = "WoodFloor";
inline constexpr const char* kGrassFloor = "GrassFloor";
inline constexpr const char* kStoneFloor = "StoneFloor";
inline constexpr const char* kGroundFloor = "GroundFloor";

// Object names.
inline constexpr const char* kPlayerView = "PlayerView";
inline constexpr const char* kInteractiveControls = "InteractiveControls";
inline constexpr const char* kActionButton = "ActionButton";
// Same text as kControlsTag, but an object's name and not a tag.
inline constexpr const char* kControls = "Controls";
inline constexpr const char* kFPSController = "FPSController";
inline constexpr const char* kFirstPersonCharacter = "FirstPersonCharacter";
inline constexpr const char* kAIThirdPersonController = "AIThirdPersonController";
inline constexpr const char* kFlashOnTrigger = "FlashOnTrigger";
inline constexpr const char* kFlashLightTrigger = "FlashLightTrigger";
inline constexpr const char* kBall = "Ball";
inline constexpr const char* kBonusPortal = "BonusPortal";
inline constexpr const char* kGarageKey = "GarageKey";
inline constexpr const char* kCrowBar = "CrowBar";
inline constexpr const char* kHairPin = "HairPin";
inline constexpr const char* kCanister = "Canister";
inline constexpr const char* kCloseBoardsItem = "CloseBoardsItem";
// The same text also serves as a world flag's key for StoryWay.
inline constexpr const char* kBridgeBoards = "BridgeBoards";
inline constexpr const char* kWindowStone = "WindowStone";
inline constexpr const char* kLanguageLabel = "Language";
inline constexpr const char* kNewsText = "NewsText";

// Classes looked up by their names as text.
inline constexpr const char* kDoorsClass = "Doors";
inline constexpr const char* kLevelPortalClass = "LevelPortal";

// Scenes.
inline constexpr int kMenuScene = 0;
inline constexpr int kNewGameScene = 1;
inline constexpr int kAreaScene = 2;
inline constexpr const char* kShedAndArea = "Shed and Area";
inline constexpr const char* kHouse1Floor = "House1Floor";
inline constexpr const char* kHouse2Floor = "House2Floor";
inline constexpr const char* kBonusLevel = "BonusLevel";

// Animation triggers, states and parameters.
inline constexpr const char* kOpen = "Open";
inline constexpr const char* kClose = "Close";
inline constexpr const char* kDo = "Do";
inline constexpr const char* kDo1 = "Do1";
inline constexpr const char* kEnd = "End";
inline constexpr const char* kEnd1 = "End1";
inline constexpr const char* kTalk = "Talk";
inline constexpr const char* kTalk1 = "Talk1";
inline constexpr const char* kTalk2 = "Talk2";
inline constexpr const char* kOk = "Ok";
inline constexpr const char* kNo = "No";
inline constexpr const char* kCarEscape = "CarEscape";
inline constexpr const char* kTankFill = "TankFill";
inline constexpr const char* kPlayerCatched = "PlayerCatched";
inline constexpr const char* kGrounded = "Grounded";
inline constexpr const char* kForward = "Forward";
inline constexpr const char* kTurn = "Turn";
inline constexpr const char* kJump = "Jump";
inline constexpr const char* kJumpLeg = "JumpLeg";
inline constexpr const char* kCrouch = "Crouch";
inline constexpr const char* kOnGround = "OnGround";

// Virtual input and the advert placement.
inline constexpr const char* kHorizontal = "Horizontal";
inline constexpr const char* kVertical = "Vertical";
// Same text as the animation constant kJump, held separately so that either can change alone.
inline constexpr const char* kJumpButton = "Jump";
inline constexpr const char* kVideoPlacement = "video";

} // namespace gorvo::names
