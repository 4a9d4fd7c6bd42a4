# cmake -DCLI=... -DHELP2MAN=... -DGZIP=... -DNAME_LINE=... -DEXTRA=... -DOUTPUT=... -P ManPage.cmake
#
# Writes velvane-cli's man page, gzipped, from what the program itself prints: help2man turns
# `--help` and `--version` into the page, and a COMMANDS section is made here from each
# subcommand's own `--help`, so that every command's arguments and options are on the page
# without being written down a second time. EXTRA holds the hand-written sections the help
# does not cover (help2man's include format).

# Empty lines of the help are list items like any other.
cmake_policy(SET CMP0007 NEW)

foreach(var CLI HELP2MAN GZIP NAME_LINE EXTRA OUTPUT)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "ManPage.cmake: ${var} is not set")
    endif()
endforeach()

# Runs the CLI with the given arguments and returns its standard output as a list of lines.
# ';', '[' and ']' would split or bind CMake list items, so they travel as control characters.
string(ASCII 1 kSemicolon)
string(ASCII 2 kOpen)
string(ASCII 3 kClose)
function(help_lines out)
    execute_process(COMMAND ${CLI} ${ARGN} OUTPUT_VARIABLE text RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "ManPage.cmake: `velvane-cli ${ARGN}` failed (${rc})")
    endif()
    string(REPLACE ";" "${kSemicolon}" text "${text}")
    string(REPLACE "[" "${kOpen}" text "${text}")
    string(REPLACE "]" "${kClose}" text "${text}")
    string(REPLACE "\n" ";" text "${text}")
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Text as roff: escapes backslashes and hyphens, guards a leading control character, and
# brings back the characters help_lines set aside.
function(roff out text)
    string(REPLACE "\\" "\\e" text "${text}")
    string(REPLACE "-" "\\-" text "${text}")
    string(REGEX REPLACE "^([.'])" "\\\\&\\1" text "${text}")
    string(REPLACE "${kSemicolon}" ";" text "${text}")
    string(REPLACE "${kOpen}" "[" text "${text}")
    string(REPLACE "${kClose}" "]" text "${text}")
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The subcommands a help text lists: "  NAME   description" after "Subcommands:". ARGN: the
# command whose help is read (none: the top level).
function(subcommands_of out)
    help_lines(lines ${ARGN} --help)
    set(found)
    set(inList FALSE)
    foreach(line IN LISTS lines)
        if(line MATCHES "^[A-Za-z].*:$")
            set(inList FALSE)
            if(line STREQUAL "Subcommands:")
                set(inList TRUE)
            endif()
        elseif(inList AND line MATCHES "^  ([a-z][a-z0-9-]*)( |$)")
            list(APPEND found ${CMAKE_MATCH_1})
        endif()
    endforeach()
    set(${out} ${found} PARENT_SCOPE)
endfunction()

subcommands_of(commands)
if(NOT commands)
    message(FATAL_ERROR "ManPage.cmake: no subcommands found in `velvane-cli --help`")
endif()
# A command with commands of its own (pack) is described by those, "pack|create" and so on.
set(pages)
foreach(command IN LISTS commands)
    subcommands_of(nested ${command})
    if(nested)
        foreach(sub IN LISTS nested)
            list(APPEND pages "${command}|${sub}")
        endforeach()
    else()
        list(APPEND pages "${command}")
    endif()
endforeach()

# One subsection per subcommand: its description, its usage line, then its positionals and
# options as tagged paragraphs. An entry is "  TERM   description", the description starting
# in the column where the help option's description starts; longer descriptions go on in
# lines indented to that column.
set(section "[COMMANDS]\n")
foreach(page IN LISTS pages)
    string(REPLACE "|" ";" command "${page}")
    string(REPLACE "|" " " title "${page}")
    help_lines(lines ${command} --help)
    list(POP_FRONT lines summary)
    roff(summary "${summary}")
    roff(name "${title}")
    string(APPEND section ".SS ${name}\n${summary}\n")
    set(column 0)
    foreach(line IN LISTS lines)
        if(line MATCHES "^(  -h,--help +)[^ ]")
            string(LENGTH "${CMAKE_MATCH_1}" column)
        endif()
    endforeach()
    set(skip FALSE)
    foreach(line IN LISTS lines)
        if(line MATCHES "^Usage: velvane-cli (.*)$")
            roff(usage "${CMAKE_MATCH_1}")
            string(APPEND section ".PP\n.B velvane\\-cli\n${usage}\n")
        elseif(line MATCHES "^  [^ ]" AND column GREATER 0)
            string(SUBSTRING "${line}" 2 -1 entry)
            string(REGEX REPLACE " .*$" "" first "${entry}")
            set(skip FALSE)
            if(first STREQUAL "-h,--help")
                set(skip TRUE)
                continue()
            endif()
            string(LENGTH "${line}" length)
            if(length GREATER column)
                math(EXPR termLength "${column} - 2")
                string(SUBSTRING "${line}" 2 ${termLength} term)
                string(SUBSTRING "${line}" ${column} -1 description)
            else()
                set(term "${entry}")
                set(description "")
            endif()
            string(STRIP "${term}" term)
            # Options in bold and positionals in italics, as help2man sets the top-level ones.
            string(REGEX REPLACE "^([^ ]+)" "" rest "${term}")
            roff(first "${first}")
            roff(rest "${rest}")
            if(first MATCHES "^\\\\-")
                set(term "\\fB${first}\\fR${rest}")
            else()
                set(term "\\fI${first}\\fR${rest}")
            endif()
            roff(description "${description}")
            string(APPEND section ".TP\n${term}\n${description}\n")
        elseif(line MATCHES "^    +[^ ]" AND NOT skip)
            string(STRIP "${line}" more)
            roff(more "${more}")
            string(APPEND section "${more}\n")
        endif()
    endforeach()
endforeach()

file(READ "${EXTRA}" extra)
get_filename_component(outDir "${OUTPUT}" DIRECTORY)
set(include "${outDir}/velvane-cli.h2m")
set(page "${outDir}/velvane-cli.1")
file(WRITE "${include}" "${section}\n${extra}")

execute_process(
    COMMAND ${HELP2MAN} --no-info --no-discard-stderr "--name=${NAME_LINE}"
            "--include=${include}" "--output=${page}" ${CLI}
    RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "ManPage.cmake: help2man failed (${rc})")
endif()
# -n: no name or time stamp in the archive, so that the same page gives the same bytes.
execute_process(COMMAND ${GZIP} -9 -n -c "${page}" OUTPUT_FILE "${OUTPUT}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "ManPage.cmake: gzip failed (${rc})")
endif()
