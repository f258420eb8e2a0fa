# What makes builds faster when the machine has it: a compiler cache and a faster linker.

# ccache, when present. Precompiled headers need these sloppiness settings to be cacheable, and
# paths relative to the checkout let a fresh clone in another folder reuse the cache.
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(ccache_launcher ${CMAKE_COMMAND} -E env
      "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime"
      "CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}"
      ${CCACHE_PROGRAM})
  set(CMAKE_C_COMPILER_LAUNCHER ${ccache_launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${ccache_launcher})
endif()

# lld, when installed, links several times faster than the default linker.
find_program(LLD_PROGRAM ld.lld)
if(LLD_PROGRAM)
  include(CheckCXXSourceCompiles)
  set(CMAKE_REQUIRED_LINK_OPTIONS -fuse-ld=lld)
  check_cxx_source_compiles("int main() { return 0; }" ZENTRA_LINKER_LLD)
  unset(CMAKE_REQUIRED_LINK_OPTIONS)
  if(ZENTRA_LINKER_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()
