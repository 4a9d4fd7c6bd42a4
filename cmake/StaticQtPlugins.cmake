# velvane_static_qt_plugins(TARGET PLUGIN...): with a static Qt, links the named Qt plugins
# (Qt6::PLUGIN, e.g. QWindowsIntegrationPlugin) into TARGET, registered at start-up as a shared
# Qt would load them from its plugin folders. With a shared Qt (Linux) it does nothing: the
# plugins are found at run time.
get_target_property(velvane_qt_core_kind Qt6::Core TYPE)
function(velvane_static_qt_plugins target)
    if(NOT velvane_qt_core_kind STREQUAL "STATIC_LIBRARY")
        return()
    endif()
    set(plugins)
    foreach(plugin IN LISTS ARGN)
        if(NOT TARGET Qt6::${plugin})
            message(FATAL_ERROR "The static Qt has no plugin ${plugin}: build it with "
                                "scripts/build-windows-deps qt")
        endif()
        list(APPEND plugins Qt6::${plugin})
    endforeach()
    qt_import_plugins(${target} INCLUDE ${plugins})
endfunction()
