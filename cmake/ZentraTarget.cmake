# Settings every target of ours shares, and the libraries of the app with their declared layers.

# Warnings (errors when asked) and the precompiled header every target of ours shares.
# The warnings of all our code, the tests' included: a name that hides another, an overload that
# hides a base's virtual, a polymorphic class without a virtual destructor have each been real faults.
set(ZENTRA_WARNINGS -Wall -Wextra -Wshadow -Woverloaded-virtual -Wnon-virtual-dtor)

function(zentra_target target)
  target_compile_options(${target} PRIVATE ${ZENTRA_WARNINGS})
  if(ZENTRA_WARNINGS_AS_ERRORS)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(target STREQUAL "zentra_pch")
    return()
  endif()
  target_precompile_headers(${target} REUSE_FROM zentra_pch)
  # Eight sources compile as one unit: they share most of their headers, so a build from scratch
  # takes far less compile time. Names in a source's unnamed namespace must therefore differ from
  # those of the other sources of its target.
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
endfunction()

# One precompiled header of Qt for every library, tool and the app. It is compiled with the same
# definitions as every target that reuses it (ZENTRA_OUTSIDE_LIBRARIES), or the compiler would
# quietly ignore it.
add_library(zentra_pch STATIC "${CMAKE_SOURCE_DIR}/cmake/pch.cpp")
target_link_libraries(zentra_pch PUBLIC Qt6::Core zentra_outside)
target_compile_options(zentra_pch PRIVATE -Wall -Wextra)
target_precompile_headers(zentra_pch PRIVATE "${CMAKE_SOURCE_DIR}/cmake/pch.h")

# zentra_library(<name> FOLDERS <folders under src/> [DEPENDS <libraries of ours>] [LIBRARIES <outside>])
#
# A static library of the sources in those folders (with their subfolders, less the subfolders
# another library owns). DEPENDS lists every library of ours whose headers it includes, and only
# libraries declared before it: so the graph has no cycle, and the layering check
# (zentra_check_layers) fails the build when a source includes a header of a library it does not
# declare.
set_property(GLOBAL PROPERTY ZENTRA_LIBRARIES "")
set_property(GLOBAL PROPERTY ZENTRA_CHECKED_TARGETS "")

function(zentra_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "FOLDERS;EXCLUDE;DEPENDS;LIBRARIES")
  zentra_check_declared("${name}" "${arg_DEPENDS}")
  set(sources "")
  foreach(folder IN LISTS arg_FOLDERS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/src/${folder}/*.cpp" "${CMAKE_SOURCE_DIR}/src/${folder}/*.h")
    list(APPEND sources ${found})
  endforeach()
  # Subfolders a library leaves to one declared after it (progress/views is not progress).
  foreach(excluded IN LISTS arg_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "/src/${excluded}/")
  endforeach()
  # Subfolders of another library's folder belong to that library (store/schema is not store).
  get_property(libraries GLOBAL PROPERTY ZENTRA_LIBRARIES)
  foreach(other IN LISTS libraries)
    get_property(other_folders GLOBAL PROPERTY ZENTRA_FOLDERS_${other})
    get_property(other_excludes GLOBAL PROPERTY ZENTRA_EXCLUDES_${other})
    foreach(other_folder IN LISTS other_folders)
      # ...except the subfolders that library left to a later one (progress/views).
      set(kept "")
      foreach(source IN LISTS sources)
        set(drop FALSE)
        if(source MATCHES "/src/${other_folder}/")
          set(drop TRUE)
          foreach(left IN LISTS other_excludes)
            if(source MATCHES "/src/${left}/")
              set(drop FALSE)
            endif()
          endforeach()
        endif()
        if(NOT drop)
          list(APPEND kept "${source}")
        endif()
      endforeach()
      set(sources ${kept})
    endforeach()
  endforeach()
  if(NOT sources)
    message(FATAL_ERROR "zentra_library(${name}): no sources in ${arg_FOLDERS}")
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}/src")
  target_link_libraries(${name} PUBLIC ${arg_DEPENDS} ${arg_LIBRARIES} zentra_outside)
  zentra_target(${name})
  set_property(GLOBAL APPEND PROPERTY ZENTRA_LIBRARIES ${name})
  set_property(GLOBAL PROPERTY ZENTRA_FOLDERS_${name} ${arg_FOLDERS})
  set_property(GLOBAL PROPERTY ZENTRA_EXCLUDES_${name} ${arg_EXCLUDE})
  zentra_layered(${name} "${sources}" "${name};${arg_DEPENDS}")
  zentra_header_check(${name} "${sources}")
endfunction()

# Every header of a library compiles on its own, with what the library itself may include and no
# precompiled header to lean on: `cmake --build build --target check-headers` (not part of the
# ordinary build). One source per header, each including that header alone.
function(zentra_header_check name sources)
  set(units "")
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "\\.h$")
      continue()
    endif()
    file(RELATIVE_PATH header "${CMAKE_SOURCE_DIR}/src" "${source}")
    string(MAKE_C_IDENTIFIER "${header}" unit)
    set(unit "${CMAKE_BINARY_DIR}/header-check/${name}/${unit}.cpp")
    file(CONFIGURE OUTPUT "${unit}" CONTENT "#include \"${header}\"\n")
    list(APPEND units "${unit}")
  endforeach()
  if(NOT units)
    return()
  endif()
  add_library(${name}_headers OBJECT EXCLUDE_FROM_ALL ${units})
  target_link_libraries(${name}_headers PRIVATE ${name})
  target_compile_options(${name}_headers PRIVATE ${ZENTRA_WARNINGS} -Werror)
  set_target_properties(${name}_headers PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
  if(NOT TARGET check-headers)
    add_custom_target(check-headers)
  endif()
  add_dependencies(check-headers ${name}_headers)
endfunction()

# zentra_tool(<name> [DEPENDS <libraries of ours>] [LIBRARIES <outside>] [DEMO])
# tools/<name>/ as one executable. A demo tool (for people to look at, not used by the build or
# the tests) is built only when asked: `cmake --build build --target demos`.
function(zentra_tool name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "DEMO" "" "DEPENDS;LIBRARIES")
  zentra_check_declared("${name}" "${arg_DEPENDS}")
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tools/${name}/*.cpp" "${CMAKE_SOURCE_DIR}/tools/${name}/*.h")
  if(arg_DEMO)
    add_executable(${name} EXCLUDE_FROM_ALL ${sources})
    if(NOT TARGET demos)
      add_custom_target(demos)
    endif()
    add_dependencies(demos ${name})
  else()
    add_executable(${name} ${sources})
  endif()
  target_link_libraries(${name} PRIVATE ${arg_DEPENDS} ${arg_LIBRARIES} zentra_outside)
  zentra_target(${name})
  zentra_layered(${name} "${sources}" "${arg_DEPENDS}")
endfunction()

function(zentra_check_declared name depends)
  get_property(libraries GLOBAL PROPERTY ZENTRA_LIBRARIES)
  foreach(dependency IN LISTS depends)
    if(NOT dependency IN_LIST libraries)
      message(FATAL_ERROR "${name} depends on '${dependency}', which is not a library declared before it "
                          "(libraries stand in layers: each may use only those declared earlier)")
    endif()
  endforeach()
endfunction()

# Remembers what the layering check of a target reads: its sources and the libraries it may include.
function(zentra_layered target sources allowed)
  set_property(GLOBAL APPEND PROPERTY ZENTRA_CHECKED_TARGETS ${target})
  set_property(GLOBAL PROPERTY ZENTRA_SOURCES_${target} ${sources})
  set_property(GLOBAL PROPERTY ZENTRA_ALLOWED_${target} ${allowed})
endfunction()

# After every library and tool is declared: a build step per target that reads its sources' quoted
# includes and fails when one names a header of a library the target does not declare. It runs
# again whenever one of those sources changes, so an include that would close a cycle fails the
# build at once.
function(zentra_check_layers)
  get_property(libraries GLOBAL PROPERTY ZENTRA_LIBRARIES)
  set(owners "")
  foreach(library IN LISTS libraries)
    get_property(folders GLOBAL PROPERTY ZENTRA_FOLDERS_${library})
    foreach(folder IN LISTS folders)
      list(APPEND owners "${folder}=${library}")
    endforeach()
  endforeach()
  get_property(targets GLOBAL PROPERTY ZENTRA_CHECKED_TARGETS)
  foreach(target IN LISTS targets)
    get_property(sources GLOBAL PROPERTY ZENTRA_SOURCES_${target})
    get_property(allowed GLOBAL PROPERTY ZENTRA_ALLOWED_${target})
    set(list_file "${CMAKE_BINARY_DIR}/layers/${target}.cmake")
    file(WRITE "${list_file}.in"
         "set(TARGET \"${target}\")\nset(SOURCES \"${sources}\")\nset(ALLOWED \"${allowed}\")\nset(OWNERS \"${owners}\")\n")
    configure_file("${list_file}.in" "${list_file}" COPYONLY)
    set(stamp "${CMAKE_BINARY_DIR}/layers/${target}.checked")
    add_custom_command(
      OUTPUT "${stamp}"
      COMMAND ${CMAKE_COMMAND} -DLIST_FILE=${list_file} -DSTAMP=${stamp} -P "${CMAKE_SOURCE_DIR}/cmake/CheckLayers.cmake"
      DEPENDS ${sources} "${list_file}" "${CMAKE_SOURCE_DIR}/cmake/CheckLayers.cmake"
      COMMENT "Checking the includes of ${target} against its declared libraries"
      VERBATIM)
    add_custom_target(${target}_layers DEPENDS "${stamp}")
    add_dependencies(${target} ${target}_layers)
  endforeach()
endfunction()
