# The web build's game: the module's link (its data bundle, what the page may call) and the page
# around it, assembled in build/web/ as a folder any static host can serve.

set(GORVO_WEB_FONT "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf" CACHE FILEPATH
    "The TrueType font packed into the web build's data (Debian's fonts-dejavu-core)")
if(NOT EXISTS "${GORVO_WEB_FONT}")
    message(FATAL_ERROR "${GORVO_WEB_FONT} is missing: install fonts-dejavu-core or set GORVO_WEB_FONT")
endif()
set(GORVO_WEB_OUT "${CMAKE_CURRENT_SOURCE_DIR}/build/web" CACHE PATH "Where the web build's page is assembled")

set(_src "${CMAKE_CURRENT_SOURCE_DIR}")
# The data bundle, mounted at GORVO_WEB_DATA_DIR: what the desktop game reads from the source
# tree, the font, and the playtest routes (the page's own tests play them).
set(_bundle
    "${_src}/scenes@${GORVO_WEB_DATA_DIR}/scenes"
    "${_src}/assets@${GORVO_WEB_DATA_DIR}/assets"
    "${_src}/config@${GORVO_WEB_DATA_DIR}/config"
    "${_src}/tests/routes@${GORVO_WEB_DATA_DIR}/routes"
    "${GORVO_WEB_FONT}@${GORVO_WEB_DATA_DIR}/fonts/DejaVuSans.ttf")
set(_preload "")
foreach(item ${_bundle})
    string(APPEND _preload " --preload-file \"${item}\"")
endforeach()

target_link_options(gorvo PRIVATE
    "SHELL:-s ENVIRONMENT=web"
    "SHELL:-s INITIAL_MEMORY=67108864"
    "SHELL:-s FORCE_FILESYSTEM=1"
    "SHELL:-s EXPORTED_RUNTIME_METHODS=FS,UTF8ToString,ccall,addRunDependency,removeRunDependency"
    "SHELL:-s EXPORTED_FUNCTIONS=_main,_gorvo_player_position,_gorvo_page_audio,_gorvo_ui_point"
    "SHELL:${_preload}")
target_compile_definitions(gorvo_app PRIVATE
    GORVO_WEB_FONT_PATH="${GORVO_WEB_DATA_DIR}/fonts/DejaVuSans.ttf")
# The bundle is remade when a data file changes.
file(GLOB_RECURSE _data CONFIGURE_DEPENDS "${_src}/scenes/*" "${_src}/assets/*" "${_src}/config/*"
     "${_src}/tests/routes/*")
set_property(TARGET gorvo APPEND PROPERTY LINK_DEPENDS ${_data})

# The page: index.html, its script and style, the web app's manifest and icons, and a service
# worker that keeps every file for playing offline.
file(GLOB _page CONFIGURE_DEPENDS "${_src}/app/web/*" "${_src}/app/web/icons/*")
add_custom_command(
    OUTPUT "${GORVO_WEB_OUT}/index.html"
    COMMAND node "${_src}/tools/web/assemble.mjs" "$<TARGET_FILE_DIR:gorvo>" "${_src}/app/web" "${GORVO_WEB_OUT}"
    DEPENDS gorvo ${_page} "${_src}/tools/web/assemble.mjs"
    COMMENT "Assembling the web page in ${GORVO_WEB_OUT}"
    VERBATIM)
add_custom_target(gorvo_web_page ALL DEPENDS "${GORVO_WEB_OUT}/index.html")
