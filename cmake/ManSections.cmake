# Gives the manual page help2man made from shelfmark-export --help the sections of a manual page,
# so that --help stays the one text both are made from:
#   cmake -DPAGE=shelfmark-export.1 -P ManSections.cmake
# The headings of --help that help2man keeps as subsections of DESCRIPTION move where a reader
# of manual pages looks for them: "Modes:" to the head of OPTIONS (the options after them as
# "Other options"), "Exit status:" to an EXIT STATUS section; the paragraphs under "Importing a
# CSV:" become plain paragraphs; the examples are set line for line, never filled.
file(READ "${PAGE}" page)

# The block from a line to the next section or subsection heading.
function(take_block text start out_block out_rest)
    string(FIND "${text}" "${start}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "${PAGE}: no ${start}")
    endif()
    string(LENGTH "${start}" start_length)
    math(EXPR body_at "${at} + ${start_length}")
    string(SUBSTRING "${text}" ${body_at} -1 after)
    set(end -1)
    foreach(heading "\n.SH " "\n.SS ")
        string(FIND "${after}" "${heading}" found)
        if(NOT found EQUAL -1 AND (end EQUAL -1 OR found LESS end))
            set(end ${found})
        endif()
    endforeach()
    string(SUBSTRING "${after}" 0 ${end} block)
    math(EXPR rest_at "${end} + 1")
    string(SUBSTRING "${after}" ${rest_at} -1 tail)
    string(SUBSTRING "${text}" 0 ${at} head)
    set(${out_block} "${block}\n" PARENT_SCOPE)
    set(${out_rest} "${head}${tail}" PARENT_SCOPE)
endfunction()

take_block("${page}" ".SS \"Modes:\"\n" modes page)
string(REPLACE ".SH OPTIONS\n" ".SH OPTIONS\n.SS Modes\n${modes}.SS \"Other options\"\n" page "${page}")

take_block("${page}" ".SS \"Exit status:\"\n" statuses page)
string(REPLACE ".SH FILES\n" ".SH \"EXIT STATUS\"\n${statuses}.SH FILES\n" page "${page}")

take_block("${page}" ".SS \"Importing a CSV:\"\n" importing page)
string(REPLACE ".IP\n" ".PP\n" importing "${importing}")
string(REPLACE ".SH OPTIONS\n" ".SS \"Importing a CSV\"\n${importing}.SH OPTIONS\n" page "${page}")

take_block("${page}" ".SH EXAMPLES\n" examples page)
string(REGEX REPLACE "^\\.IP\n" "" examples "${examples}")
string(REPLACE "\n.br\n" "\n" examples "${examples}")
string(REPLACE ".SH \"SEE ALSO\"\n" ".SH EXAMPLES\n.nf\n${examples}.fi\n.SH \"SEE ALSO\"\n"
       page "${page}")

file(WRITE "${PAGE}" "${page}")
