# What the Windows zip holds (scripts/package-windows installs it with --strip and packs it):
#   velvane.exe             the window, when built (Qt linked in statically)
#   velvane-cli.exe         the command-line companion
#   README-windows.txt      how to use them, with Windows line ends for Notepad
# Both programs are statically linked: they need only Windows' own DLLs.
configure_file(${CMAKE_CURRENT_LIST_DIR}/README-windows.txt.in
               ${CMAKE_BINARY_DIR}/README-windows.txt @ONLY NEWLINE_STYLE CRLF)
install(TARGETS velvane-cli RUNTIME DESTINATION .)
if(TARGET velvane)
    install(TARGETS velvane RUNTIME DESTINATION .)
endif()
install(FILES ${CMAKE_BINARY_DIR}/README-windows.txt DESTINATION .)
