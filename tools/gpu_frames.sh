#!/usr/bin/env bash
# The software renderer as a stand-in for a weak GPU: each scene of the build list drawn in the
# window under Xvfb with Mesa's llvmpipe, its time a frame side by side, against the lightest
# story scene.
#
#   tools/gpu_frames.sh [GAME_BINARY] [FRAMES]     (default build/default/gorvo-game, 60 frames)
#
# Each scene runs twice from its first spawn point, for 10 frames and for 10 + FRAMES; the time a
# frame is the difference over FRAMES, so the start-up (the window, the scene's build, the
# shaders) is left out. Only wall time is used, so any build of the game can be measured.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
game="${1:-$root/build/default/gorvo-game}"
frames="${2:-60}"
size="${GORVO_FRAMES_SCREEN:-1280x720}"
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT

run() { # scene frames -> seconds
    local start end
    start=$(date +%s.%N)
    xvfb-run -a -s "-screen 0 ${size}x24" "$game" --scene "$1" --frames "$2" --fps-cap 0 --screen "$size" \
        --data-dir "$data" >/dev/null 2>&1
    end=$(date +%s.%N)
    echo "$end - $start" | bc -l
}

mapfile -t scenes < <(sed -n 's/.*"name": *"\([^"]*\)".*/\1/p' "$root/scenes/build.json")
declare -A ms
for s in "${scenes[@]}"; do
    short=$(run "$s" 10)
    long=$(run "$s" $((10 + frames)))
    ms[$s]=$(echo "($long - $short) * 1000 / $frames" | bc -l)
done

# The story scenes: the intro, the grounds and the house's floors.
lightest=""
for s in "Intro" "Shed and Area" "House1Floor" "House2Floor"; do
    [ -n "${ms[$s]:-}" ] || continue
    if [ -z "$lightest" ] || (($(echo "${ms[$s]} < ${ms[$lightest]}" | bc -l))); then lightest="$s"; fi
done

printf '%-16s %12s %10s\n' "scene" "ms a frame" "x lightest"
for s in "${scenes[@]}"; do
    printf '%-16s %12.1f %10.2f\n' "$s" "${ms[$s]}" "$(echo "${ms[$s]} / ${ms[$lightest]}" | bc -l)"
done
echo "($frames frames at $size, $(basename "$game"); lightest story scene: $lightest)"
