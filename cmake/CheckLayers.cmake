# Run as a build step (cmake -P) by zentra_check_layers: fails when a source of TARGET includes a
# header of one of our libraries that TARGET does not declare. LIST_FILE sets TARGET, SOURCES,
# ALLOWED (the libraries it may include) and OWNERS ("folder=library" for every library folder).
cmake_minimum_required(VERSION 3.25)
include("${LIST_FILE}")

set(problems "")
foreach(source IN LISTS SOURCES)
  if(NOT EXISTS "${source}")
    continue()
  endif()
  file(STRINGS "${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*$" "\\1" header "${line}")
    # The library whose folder holds the header: the longest folder that prefixes its path.
    set(owner "")
    set(owner_length 0)
    foreach(entry IN LISTS OWNERS)
      string(REPLACE "=" ";" pair "${entry}")
      list(GET pair 0 folder)
      list(GET pair 1 library)
      string(LENGTH "${folder}" length)
      string(FIND "${header}" "${folder}/" at)
      if(at EQUAL 0 AND length GREATER owner_length)
        set(owner "${library}")
        set(owner_length ${length})
      endif()
    endforeach()
    if(owner AND NOT owner IN_LIST ALLOWED)
      file(RELATIVE_PATH shown "${CMAKE_CURRENT_LIST_DIR}/.." "${source}")
      string(APPEND problems "  ${shown} includes \"${header}\", a header of '${owner}'\n")
    endif()
  endforeach()
endforeach()

if(problems)
  message(FATAL_ERROR "${TARGET} includes headers of libraries it does not declare "
                      "(it may use: ${ALLOWED}):\n${problems}"
                      "Declare the library in its DEPENDS when it is a lower layer; when it is a higher "
                      "one, this target defines a seam (an interface or a registration) that the higher "
                      "library fills at start-up instead (docs/ARCHITECTURE.md, Layers).")
endif()
file(WRITE "${STAMP}" "")
