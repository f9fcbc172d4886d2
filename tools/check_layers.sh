#!/usr/bin/env bash
# Checks the house's floors: every #include of engine/ and game/ points down, never up or sideways,
# and no code outside engine/ names a library's header itself.
#
#   tools/check_layers.sh [ROOT]      prints each wrong include as FILE:LINE and exits 1
#
# The floors are listed here, lowest first. A folder may include its own files and those of folders
# on lower floors of the same tree; game/ may include any of engine/, and neither includes app/.
# A new folder goes on the lowest floor above everything it includes (docs/architecture.md draws
# the same floors).
set -euo pipefail
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
cd "$root"

engine_floors=(
    "core"
    "scene"
    "anim audio physics ui"
    "nav render"
    "fpkit"
    "platform"
)
game_floors=(
    "core"
    "comfort locale_audio narrative player props"
    "save"
    "flow"
    "enemy"
    "bonus interaction"
)
# The libraries' headers, which only engine/ includes (a standard or system header is fine).
library_headers='SDL|GL/|GLES|EGL/|epoxy/|glm/|nlohmann/|btBullet|Bullet|LinearMath/|Recast|Detour|AL/|sqlite3|stb_|emscripten|vorbis|ogg/'

declare -A floor_of
for i in "${!engine_floors[@]}"; do
    for f in ${engine_floors[$i]}; do floor_of["engine/$f"]=$i; done
done
for i in "${!game_floors[@]}"; do
    for f in ${game_floors[$i]}; do floor_of["game/$f"]=$i; done
done

bad=0
complain() {
    echo "$1: $2" >&2
    bad=1
}

# Every folder on disk has a floor, so a new one cannot slip past the check unplaced.
for dir in engine/*/ game/*/; do
    dir="${dir%/}"
    [ -n "${floor_of[$dir]+set}" ] || complain "$dir" "a folder with no floor: put it in ${dir%%/*}_floors in tools/check_layers.sh"
done

# An include of TARGET by a file in FOLDER of the same tree: below FOLDER's floor, or FOLDER itself.
check_floor() {
    local where="$1" from="$2" target="$3"
    local rest="${target#*/}"
    local to="${target%%/*}/${rest%%/*}"
    [ "$to" = "$from" ] && return
    if [ -z "${floor_of[$from]+set}" ] || [ -z "${floor_of[$to]+set}" ]; then
        complain "$where" "includes $target: a file or folder with no floor"
    elif [ "${floor_of[$to]}" -ge "${floor_of[$from]}" ]; then
        complain "$where" "$from/ (floor ${floor_of[$from]}) includes $to/ (floor ${floor_of[$to]}): $target"
    fi
}

while IFS=: read -r file line text; do
    target="$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]([^">]*)[">].*/\1/' <<<"$text")"
    from_tree="${file%%/*}"
    from_rest="${file#*/}"
    from_dir="$from_tree/${from_rest%%/*}"
    case "$target" in
    app/*)
        case "$from_tree" in engine | game) complain "$file:$line" "$from_tree/ includes app/ ($target)" ;; esac
        ;;
    game/*)
        case "$from_tree" in
        engine) complain "$file:$line" "engine/ includes game/ ($target)" ;;
        game) check_floor "$file:$line" "$from_dir" "$target" ;;
        esac
        ;;
    engine/*)
        [ "$from_tree" = engine ] && check_floor "$file:$line" "$from_dir" "$target"
        ;;
    *)
        if [ "$from_tree" != engine ] && grep -qE "^($library_headers)" <<<"$target"; then
            complain "$file:$line" "a library's header outside engine/ ($target): reach it through an engine header"
        fi
        ;;
    esac
done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' engine game app tools \
    --include='*.h' --include='*.hpp' --include='*.cpp' --include='*.c' --include='*.inc' |
    grep -v '^engine/audio/stb_vorbis.c:')

if [ "$bad" = 0 ]; then
    echo "the floors hold: engine/ and game/ include only downwards, and only engine/ names a library"
fi
exit "$bad"
