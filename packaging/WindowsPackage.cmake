# What the Windows zip holds (scripts/package-windows installs it with --strip and packs it):
#   velvane-cli.exe         statically linked, needs nothing installed
#   README-windows.txt      how to use it, with Windows line ends for Notepad
configure_file(${CMAKE_CURRENT_LIST_DIR}/README-windows.txt.in
               ${CMAKE_BINARY_DIR}/README-windows.txt @ONLY NEWLINE_STYLE CRLF)
install(TARGETS velvane-cli RUNTIME DESTINATION .)
install(FILES ${CMAKE_BINARY_DIR}/README-windows.txt DESTINATION .)
