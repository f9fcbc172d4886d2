// The game's behaviours register themselves beside their definitions; this file keeps the game
// library non-empty while a subsystem folder has no sources yet.
namespace gorvo::game {
void linkGame() {}
} // namespace gorvo::game
