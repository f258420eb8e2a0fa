# Settings every target of ours shares: warnings (errors when asked) and the Qt precompiled header.
function(zentra_target target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(ZENTRA_WARNINGS_AS_ERRORS)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(target STREQUAL "kit")
    target_precompile_headers(kit PRIVATE "${CMAKE_SOURCE_DIR}/cmake/pch.h")
  else()
    target_precompile_headers(${target} REUSE_FROM zentra_pch)
  endif()
endfunction()

# One precompiled header shared by the app, tools, tests and benchmarks (same flags everywhere).
add_library(zentra_pch STATIC "${CMAKE_SOURCE_DIR}/cmake/pch.cpp")
target_link_libraries(zentra_pch PUBLIC ${ZENTRA_KIT_LIBRARIES} ${ZENTRA_APP_LIBRARIES})
target_compile_options(zentra_pch PRIVATE -Wall -Wextra)
target_precompile_headers(zentra_pch PRIVATE "${CMAKE_SOURCE_DIR}/cmake/pch.h")

# The platform layer may never include an app header: checked at configure time.
function(zentra_forbid_app_includes target sources)
  set(app_folders store toolkit shell speech lesson exercises server home vocabulary conversations
      chatbot periodic progress settings)
  list(JOIN app_folders "|" alternatives)
  foreach(source IN LISTS sources)
    file(STRINGS "${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<](${alternatives})/")
    if(lines)
      message(FATAL_ERROR "${source} is part of kit and includes an app header: ${lines}")
    endif()
  endforeach()
endfunction()
