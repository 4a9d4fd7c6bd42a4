# velvane_header_only_package(TARGET FOLDER HEADER): the imported target TARGET of a header-only
# library for a cross build, made from the build machine's copy. Its own package file cannot
# serve: it names /usr/include, whose Linux headers would then shadow the cross compiler's.
# The library's folder (/usr/include/FOLDER, holding HEADER) is copied into the build instead,
# and the target points there.
function(velvane_header_only_package target folder header)
    if(TARGET ${target})
        return()
    endif()
    find_path(velvane_${folder}_root ${folder}/${header} PATHS /usr/include /usr/local/include
              NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
    if(NOT velvane_${folder}_root)
        message(FATAL_ERROR "${folder}/${header} not found: install its Debian package "
                            "(scripts/setup does)")
    endif()
    set(copy ${CMAKE_BINARY_DIR}/header-only)
    file(COPY ${velvane_${folder}_root}/${folder} DESTINATION ${copy})
    add_library(${target} INTERFACE IMPORTED GLOBAL)
    set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${copy})
endfunction()
