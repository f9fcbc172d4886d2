# The web build's libraries: the same imported targets the desktop build finds among Debian's
# packages, here taken from the prefix that tools/web/deps.sh builds with emscripten (SDL2,
# Bullet, Recast/Detour, SQLite, and the header-only GLM, nlohmann-json and stb). OpenAL is
# emscripten's own, on Web Audio; GL is OpenGL ES 3.0 on WebGL 2.

option(GORVO_WEB_THREADS "Web build with pthreads (needs a cross-origin isolated page)" OFF)
set(GORVO_WEB_EXCEPTIONS "" CACHE STRING
    "How the web build throws: wasm (native WebAssembly exceptions) or js (emulated through JavaScript, slower); empty: wasm, or js with GORVO_WEB_THREADS")
set_property(CACHE GORVO_WEB_EXCEPTIONS PROPERTY STRINGS "" wasm js)
if(GORVO_WEB_EXCEPTIONS)
    set(_gorvo_web_exceptions "${GORVO_WEB_EXCEPTIONS}")
elseif(GORVO_WEB_THREADS)
    set(_gorvo_web_exceptions js)
else()
    set(_gorvo_web_exceptions wasm)
endif()
# This emscripten's threaded C++ runtime never catches a native WebAssembly exception: every
# throw would end the program.
if(GORVO_WEB_THREADS AND _gorvo_web_exceptions STREQUAL "wasm")
    message(FATAL_ERROR "GORVO_WEB_THREADS needs GORVO_WEB_EXCEPTIONS=js: with pthreads, "
                        "emscripten 3.1.6 does not catch native WebAssembly exceptions")
endif()

set(GORVO_WEB_DEPS "" CACHE PATH
    "Prefix of the web build's libraries, made by tools/web/deps.sh (empty: build/web-deps/prefix, or prefix-pthread with GORVO_WEB_THREADS)")
if(GORVO_WEB_DEPS)
    set(_gorvo_web_prefix "${GORVO_WEB_DEPS}")
elseif(GORVO_WEB_THREADS)
    set(_gorvo_web_prefix "${CMAKE_CURRENT_SOURCE_DIR}/build/web-deps/prefix-pthread")
else()
    set(_gorvo_web_prefix "${CMAKE_CURRENT_SOURCE_DIR}/build/web-deps/prefix")
endif()

set(_gorvo_web_libs SDL2 BulletDynamics BulletCollision LinearMath Recast Detour DetourCrowd sqlite3)
foreach(lib ${_gorvo_web_libs})
    if(NOT EXISTS "${_gorvo_web_prefix}/lib/lib${lib}.a")
        message(FATAL_ERROR "${_gorvo_web_prefix}/lib/lib${lib}.a is missing: build the web "
                            "libraries first with tools/web/deps.sh build/web-deps "
                            "(GORVO_WEB_THREADS=1 for the pthread build), or point GORVO_WEB_DEPS at their prefix")
    endif()
endforeach()

set(_gorvo_inc "${_gorvo_web_prefix}/include")

# Threads: every object of a module that starts threads is built with -pthread, or none.
add_library(Threads::Threads INTERFACE IMPORTED)
if(GORVO_WEB_THREADS)
    set_target_properties(Threads::Threads PROPERTIES
        INTERFACE_COMPILE_OPTIONS "-pthread" INTERFACE_LINK_OPTIONS "-pthread")
endif()

# add_web_library(TARGET FILE INCLUDE_DIR...): a static library of the prefix.
function(add_web_library target file)
    add_library(${target} STATIC IMPORTED)
    set_target_properties(${target} PROPERTIES IMPORTED_LOCATION "${_gorvo_web_prefix}/lib/${file}")
    if(ARGN)
        set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${ARGN}"
            INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${ARGN}")
    endif()
endfunction()

add_web_library(SDL2::SDL2 libSDL2.a "${_gorvo_inc}/SDL2")
add_web_library(SQLite::SQLite3 libsqlite3.a "${_gorvo_inc}")
add_web_library(Recast::Recast libRecast.a "${_gorvo_inc}/recastnavigation")
add_web_library(Recast::Detour libDetour.a "${_gorvo_inc}/recastnavigation")
add_web_library(Recast::DetourCrowd libDetourCrowd.a "${_gorvo_inc}/recastnavigation")
target_link_libraries(Recast::DetourCrowd INTERFACE Recast::Detour)
add_web_library(Bullet::LinearMath libLinearMath.a)
add_web_library(Bullet::BulletCollision libBulletCollision.a)
add_web_library(Bullet::BulletDynamics libBulletDynamics.a)
target_link_libraries(Bullet::BulletCollision INTERFACE Bullet::LinearMath)
target_link_libraries(Bullet::BulletDynamics INTERFACE Bullet::BulletCollision)
set(BULLET_INCLUDE_DIRS "${_gorvo_inc}/bullet")
set(BULLET_LIBRARIES Bullet::BulletDynamics Bullet::BulletCollision Bullet::LinearMath)
set(STB_INCLUDE_DIR "${_gorvo_inc}/stb")

foreach(target glm::glm nlohmann_json::nlohmann_json)
    add_library(${target} INTERFACE IMPORTED)
    set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${_gorvo_inc}"
        INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${_gorvo_inc}")
endforeach()

add_library(OpenAL::OpenAL INTERFACE IMPORTED)
set_target_properties(OpenAL::OpenAL PROPERTIES INTERFACE_LINK_LIBRARIES "openal")

# OpenGL ES 3.0 through WebGL 2; the headers are emscripten's <GLES3/gl3.h>.
add_library(gorvo_web_gl INTERFACE)
target_link_options(gorvo_web_gl INTERFACE
    "SHELL:-s MIN_WEBGL_VERSION=2" "SHELL:-s MAX_WEBGL_VERSION=2" "SHELL:-s FULL_ES3=1")

# What every object of the web build is compiled and linked with.
if(_gorvo_web_exceptions STREQUAL "wasm")
    add_compile_options(-fwasm-exceptions)
    add_link_options(-fwasm-exceptions)
elseif(_gorvo_web_exceptions STREQUAL "js")
    add_compile_options(-fexceptions)
    add_link_options(-fexceptions)
else()
    message(FATAL_ERROR "GORVO_WEB_EXCEPTIONS is wasm or js, not '${GORVO_WEB_EXCEPTIONS}'")
endif()
# The game's page loads the .js and .wasm; emcc's own page is never made.
add_link_options("SHELL:-s ALLOW_MEMORY_GROWTH=1" -lidbfs.js)

# Where the data bundle (config/, scenes/, assets/) is mounted in the module's file system.
set(GORVO_WEB_DATA_DIR "/gorvo" CACHE STRING "Folder of the web build's data bundle in its virtual file system")

# What the web compiler's C++ library lacks (std::coroutine_handle outside std::experimental,
# floating-point to_chars), supplied by two small headers of our own.
add_compile_options("SHELL:-isystem ${CMAKE_CURRENT_SOURCE_DIR}/cmake/web/include"
    "SHELL:-include gorvo_web_compat.h" -Wno-deprecated-experimental-coroutine
    # EM_ASM blocks name their arguments $0, $1...
    -Wno-dollar-in-identifier-extension)
