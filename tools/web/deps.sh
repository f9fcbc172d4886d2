#!/usr/bin/env bash
# Builds, with Debian's emscripten, the libraries the web build links against, from Debian's own
# source packages, into a prefix under BUILD_DIR:
#
#   tools/web/deps.sh BUILD_DIR          e.g. tools/web/deps.sh build/web-deps
#
#   BUILD_DIR/prefix/include/   SDL2/ bullet/ recastnavigation/ sqlite3.h glm/ nlohmann/ stb/
#   BUILD_DIR/prefix/lib/       libSDL2.a libBulletDynamics.a libBulletCollision.a libLinearMath.a
#                               libRecast.a libDetour.a libDetourCrowd.a libsqlite3.a
#
# GORVO_WEB_THREADS=1 builds everything with -pthread into BUILD_DIR/prefix-pthread instead (a
# module that uses threads needs every object built that way, and a cross-origin isolated page).
# GORVO_WEB_JOBS sets the parallel jobs (default: the number of cores).
#
# The source packages come through apt-get with its own lists and cache inside BUILD_DIR, never
# the system's; nothing is downloaded from anywhere else (no emscripten ports). Each step leaves
# a stamp only when it finished, so a second run is a quick no-op and a failed one resumes.
# Progress goes to standard error; the prefix's path is printed on standard output.
set -euo pipefail

if [ $# -ne 1 ]; then
    echo "usage: $0 BUILD_DIR" >&2
    exit 2
fi
mkdir -p "$1"
B="$(cd "$1" && pwd)"
threads="${GORVO_WEB_THREADS:-0}"
jobs="${GORVO_WEB_JOBS:-$(nproc 2>/dev/null || echo 2)}"
if [ "$threads" = 1 ]; then
    variant=pthread
    prefix="$B/prefix-pthread"
    cflags="-pthread"
    sqlite_threadsafe=1
else
    variant=single
    prefix="$B/prefix"
    cflags=""
    sqlite_threadsafe=0
fi
# Bumped whenever a recipe below changes what it builds, so that old stamps no longer count.
recipe=1

say() { printf 'web-deps: %s\n' "$*" >&2; }
die() { say "$*"; exit 1; }

for tool in emcc emcmake emar cmake apt-get dpkg-source tclsh make cc; do
    command -v "$tool" >/dev/null 2>&1 || die "$tool is missing (Debian packages: emscripten node-acorn dpkg-dev tcl cmake build-essential)"
done

# emcc runs its JavaScript steps with the node on the PATH; a node that is not Debian's own does
# not look in Debian's module folder, where node-acorn keeps acorn.
if ! node -e 'require("acorn")' >/dev/null 2>&1; then
    acorn="$(dpkg -L node-acorn 2>/dev/null | grep -m1 '/acorn/package\.json$' || true)"
    [ -n "$acorn" ] || die "node cannot load acorn and node-acorn is not installed"
    export NODE_PATH="$(dirname "$(dirname "$acorn")")${NODE_PATH:+:$NODE_PATH}"
fi

mkdir -p "$B/stamps" "$prefix/include" "$prefix/lib"
exec 9>"$B/lock"
flock 9

# stamp_ok NAME KEY: the step NAME finished before with the same KEY.
stamp_ok() { [ -f "$B/stamps/$1" ] && [ "$(cat "$B/stamps/$1")" = "$2" ]; }
stamp_set() { printf '%s\n' "$2" >"$B/stamps/$1"; }

# --- Debian's source packages, through apt state kept in BUILD_DIR -------------------------------
apt_dir="$B/apt"
apt_opts=(-o "Dir::State=$apt_dir/state" -o "Dir::Cache=$apt_dir/cache"
          -o "Dir::Etc::SourceList=$apt_dir/sources.list"
          -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
          -o "Dir::State::status=/var/lib/dpkg/status" -o "APT::Sandbox::User=root" -q)
[ "$(id -u)" -eq 0 ] || apt_opts+=(-o "Debug::NoLocking=1")

apt_lists() {
    mkdir -p "$apt_dir/state/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/sources.list.d"
    # The system's package sources, as source-package sources.
    : >"$apt_dir/sources.list"
    rm -f "$apt_dir/sources.list.d/"*
    local f
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] || continue
        sed -E 's/^Types:.*/Types: deb-src/' "$f" >"$apt_dir/sources.list.d/$(basename "$f")"
    done
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$f" ] || continue
        sed -nE 's/^[[:space:]]*deb[[:space:]]+/deb-src /p' "$f" >>"$apt_dir/sources.list"
    done
    local key="lists $(cat "$apt_dir/sources.list" "$apt_dir/sources.list.d/"* 2>/dev/null | md5sum)"
    if ! stamp_ok apt-lists "$key"; then
        say "fetching the source package lists"
        rm -f "$B/stamps/apt-lists"
        apt-get "${apt_opts[@]}" update >&2
        stamp_set apt-lists "$key"
    fi
}

# fetch_source PACKAGE: unpacks Debian's source package into $B/src/PACKAGE and sets $src to it.
fetch_source() {
    local pkg="$1"
    if stamp_ok "src-$pkg" "$recipe"; then
        src="$B/src/$pkg"
        return
    fi
    rm -f "$B/stamps/src-$pkg"
    [ -n "${lists_done:-}" ] || { apt_lists; lists_done=1; }
    say "fetching Debian's source of $pkg"
    local dl="$B/downloads/$pkg"
    rm -rf "$dl" "$B/src/$pkg"
    mkdir -p "$dl" "$B/src"
    (cd "$dl" && apt-get "${apt_opts[@]}" source --download-only "$pkg" >&2)
    local dsc
    dsc="$(ls "$dl"/*.dsc | head -n1)"
    dpkg-source --no-check -x "$dsc" "$B/src/$pkg" >&2
    stamp_set "src-$pkg" "$recipe"
    src="$B/src/$pkg"
}

# Common emcmake arguments: static, optimised libraries installed into the prefix.
cmake_common=(-G "Unix Makefiles" -DCMAKE_BUILD_TYPE=Release
              "-DCMAKE_C_FLAGS=$cflags" "-DCMAKE_CXX_FLAGS=$cflags"
              "-DCMAKE_C_FLAGS_RELEASE=-O2 -DNDEBUG" "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG"
              -DBUILD_SHARED_LIBS=OFF "-DCMAKE_INSTALL_PREFIX=$prefix")

build_sdl2() {
    fetch_source libsdl2
    local w="$B/work/$variant/sdl2"
    rm -rf "$w"
    local pthreads=OFF
    [ "$threads" = 1 ] && pthreads=ON
    # Video, events, touch, game controllers, locale and URLs: the parts the game calls. Sound
    # goes through OpenAL, and the game draws with GL itself, so no audio or 2D renderer.
    emcmake cmake -S "$src" -B "$w" "${cmake_common[@]}" \
        -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=ON \
        -DSDL2_DISABLE_UNINSTALL=ON -DSDL_AUDIO=OFF -DSDL_RENDER=OFF -DSDL_HAPTIC=OFF \
        -DSDL_HIDAPI=OFF -DSDL_POWER=OFF -DSDL_SENSOR=OFF -DSDL_LOADSO=OFF -DSDL_CCACHE=OFF \
        -DSDL_THREADS="$pthreads" -DSDL_PTHREADS="$pthreads" >&2
    cmake --build "$w" -j "$jobs" >&2
    rm -rf "$prefix/include/SDL2" "$prefix/lib/libSDL2.a" "$prefix/lib/cmake/SDL2"
    cmake --install "$w" >&2
}

build_bullet() {
    fetch_source bullet
    local w="$B/work/$variant/bullet"
    rm -rf "$w"
    # Single precision, as Debian's libbullet-dev; only the three libraries the game links.
    emcmake cmake -S "$src" -B "$w" "${cmake_common[@]}" \
        -DUSE_DOUBLE_PRECISION=OFF -DBUILD_BULLET3=OFF -DBUILD_EXTRAS=OFF -DBUILD_PYBULLET=OFF \
        -DBUILD_BULLET2_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF \
        -DBUILD_UNIT_TESTS=OFF -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF -DUSE_GRAPHICAL_BENCHMARK=OFF \
        -DINSTALL_LIBS=OFF -DINSTALL_CMAKE_FILES=OFF >&2
    cmake --build "$w" -j "$jobs" --target LinearMath BulletCollision BulletDynamics >&2
    local inc="$prefix/include/bullet"
    rm -rf "$inc"
    mkdir -p "$inc"
    cp "$src/src/btBulletCollisionCommon.h" "$src/src/btBulletDynamicsCommon.h" "$inc/"
    local d
    for d in LinearMath BulletCollision BulletDynamics; do
        (cd "$src/src" && find "$d" -name '*.h' -exec cp --parents {} "$inc/" \;)
        cp "$(find "$w/src/$d" -name "lib$d.a" | head -n1)" "$prefix/lib/"
    done
}

build_recast() {
    fetch_source recastnavigation
    local w="$B/work/$variant/recast"
    rm -rf "$w"
    emcmake cmake -S "$src" -B "$w" "${cmake_common[@]}" \
        -DRECASTNAVIGATION_DEMO=OFF -DRECASTNAVIGATION_TESTS=OFF -DRECASTNAVIGATION_EXAMPLES=OFF >&2
    cmake --build "$w" -j "$jobs" --target Recast Detour DetourCrowd >&2
    local inc="$prefix/include/recastnavigation"
    rm -rf "$inc"
    mkdir -p "$inc"
    local d
    for d in Recast Detour DetourCrowd; do
        cp "$src/$d/Include/"*.h "$inc/"
        cp "$(find "$w/$d" -name "lib$d.a" | head -n1)" "$prefix/lib/"
    done
}

build_sqlite() {
    fetch_source sqlite3
    local w="$B/work/$variant/sqlite"
    # The single-file source is generated on the host (tclsh), then compiled with emcc.
    if ! stamp_ok sqlite-amalgamation "$recipe"; then
        rm -f "$B/stamps/sqlite-amalgamation"
        local g="$B/work/sqlite-amalgamation"
        rm -rf "$g"
        mkdir -p "$g"
        (cd "$g" && "$src/configure" --disable-tcl --disable-readline >&2 && make sqlite3.c >&2)
        stamp_set sqlite-amalgamation "$recipe"
    fi
    rm -rf "$w"
    mkdir -p "$w"
    # No threads: SQLITE_THREADSAFE=0 drops the mutexes; with threads, the serialized mode.
    # No shared-library extensions on the web.
    emcc $cflags -O2 -DNDEBUG -DSQLITE_THREADSAFE="$sqlite_threadsafe" -DSQLITE_OMIT_LOAD_EXTENSION \
        -DSQLITE_DQS=0 -DSQLITE_DEFAULT_MEMSTATUS=0 \
        -c "$B/work/sqlite-amalgamation/sqlite3.c" -o "$w/sqlite3.o" >&2
    rm -f "$prefix/lib/libsqlite3.a"
    emar rcs "$prefix/lib/libsqlite3.a" "$w/sqlite3.o"
    cp "$B/work/sqlite-amalgamation/sqlite3.h" "$B/work/sqlite-amalgamation/sqlite3ext.h" "$prefix/include/"
}

# Header-only libraries: their own include folders from the installed Debian packages.
copy_headers() {
    local p
    for p in libglm-dev nlohmann-json3-dev libstb-dev; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' \
            || die "the Debian package $p is missing"
    done
    local d
    for d in glm nlohmann stb; do
        rm -rf "${prefix:?}/include/$d"
        cp -r "/usr/include/$d" "$prefix/include/$d"
    done
}

# step NAME KEY FUNCTION: runs FUNCTION unless NAME finished before with KEY.
step() {
    local name="$variant-$1" key="$2 recipe $recipe flags '$cflags'"
    if stamp_ok "$name" "$key"; then return; fi
    rm -f "$B/stamps/$name"
    say "building $1 ($variant)"
    local t0=$SECONDS
    "$3"
    stamp_set "$name" "$key"
    say "built $1 in $((SECONDS - t0)) s"
}

emver="$(emcc --version 2>/dev/null | head -n1)"
pkgver() { dpkg-query -W -f='${Version}' "$1" 2>/dev/null || true; }

step headers "$(pkgver libglm-dev) $(pkgver nlohmann-json3-dev) $(pkgver libstb-dev)" copy_headers
step sqlite "$emver" build_sqlite
step recast "$emver" build_recast
step bullet "$emver" build_bullet
step sdl2 "$emver" build_sdl2

echo "$prefix"
