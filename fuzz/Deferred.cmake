# Adds the fuzz targets to a build whose top CMakeLists.txt does not list fuzz/ yet: pass
# -DCMAKE_PROJECT_Velvane_INCLUDE=<this file>. fuzz/CMakeLists.txt is then read at the end of
# the top file, in its scope, so it sees the core's targets and the top's compile options as a
# listed subdirectory would. (A deferred call's arguments are expanded when it runs, so the
# path is spelled out now.)
cmake_language(EVAL CODE
    "cmake_language(DEFER DIRECTORY \"${CMAKE_SOURCE_DIR}\" CALL include \"${CMAKE_CURRENT_LIST_DIR}/CMakeLists.txt\")")
