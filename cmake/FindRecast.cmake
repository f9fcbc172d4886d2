# Debian's recastnavigation ships neither a CMake config nor a pkg-config file,
# so we look for the headers and the three libraries we use ourselves.
find_path(Recast_INCLUDE_DIR NAMES Recast.h PATH_SUFFIXES recastnavigation)
find_library(Recast_LIBRARY NAMES Recast)
find_library(Detour_LIBRARY NAMES Detour)
find_library(DetourCrowd_LIBRARY NAMES DetourCrowd)

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(Recast
    REQUIRED_VARS Recast_INCLUDE_DIR Recast_LIBRARY Detour_LIBRARY DetourCrowd_LIBRARY)

if(Recast_FOUND)
    foreach(lib Recast Detour DetourCrowd)
        if(NOT TARGET Recast::${lib})
            add_library(Recast::${lib} UNKNOWN IMPORTED)
            set_target_properties(Recast::${lib} PROPERTIES
                IMPORTED_LOCATION "${${lib}_LIBRARY}"
                INTERFACE_INCLUDE_DIRECTORIES "${Recast_INCLUDE_DIR}")
        endif()
    endforeach()
endif()
mark_as_advanced(Recast_INCLUDE_DIR Recast_LIBRARY Detour_LIBRARY DetourCrowd_LIBRARY)
