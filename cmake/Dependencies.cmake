# Every library of the stack comes from Debian packages (scripts/install-deps).
find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets Network Multimedia Svg NetworkAuth HttpServer Concurrent)
set(CMAKE_AUTOMOC ON)
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libavutil libswresample libswscale)
pkg_check_modules(SOUNDTOUCH REQUIRED IMPORTED_TARGET soundtouch)
# Debian's sphinxbase.pc names include folders that do not exist: keep only those that do.
pkg_check_modules(POCKETSPHINX REQUIRED pocketsphinx sphinxbase)
set(pocketsphinx_includes "")
foreach(dir IN LISTS POCKETSPHINX_INCLUDE_DIRS)
  if(IS_DIRECTORY "${dir}")
    list(APPEND pocketsphinx_includes "${dir}")
  endif()
endforeach()
add_library(PocketSphinx::PocketSphinx INTERFACE IMPORTED)
set_target_properties(PocketSphinx::PocketSphinx PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${pocketsphinx_includes}"
  INTERFACE_LINK_LIBRARIES "${POCKETSPHINX_LINK_LIBRARIES}")
pkg_check_modules(BOX2D REQUIRED IMPORTED_TARGET box2d)
pkg_check_modules(SQLCIPHER REQUIRED IMPORTED_TARGET sqlcipher)
# OpenSSL's libcrypto, SQLCipher's own crypto provider: the store stretches passphrases with it.
pkg_check_modules(LIBCRYPTO REQUIRED IMPORTED_TARGET libcrypto)
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
pkg_check_modules(ZLIB REQUIRED IMPORTED_TARGET zlib)
pkg_check_modules(ICU REQUIRED IMPORTED_TARGET icu-uc icu-i18n)
pkg_check_modules(ESPEAK REQUIRED IMPORTED_TARGET espeak-ng)

find_library(LAME_LIBRARY mp3lame REQUIRED)
find_path(LAME_INCLUDE_DIR lame/lame.h REQUIRED)
add_library(Lame::Lame UNKNOWN IMPORTED)
set_target_properties(Lame::Lame PROPERTIES IMPORTED_LOCATION "${LAME_LIBRARY}"
  INTERFACE_INCLUDE_DIRECTORIES "${LAME_INCLUDE_DIR}")

find_path(DTL_INCLUDE_DIR dtl/dtl.hpp REQUIRED)
add_library(Dtl::Dtl INTERFACE IMPORTED)
set_target_properties(Dtl::Dtl PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${DTL_INCLUDE_DIR}")

# The sqlite3 API is SQLCipher's: its header defines the key functions only with SQLITE_HAS_CODEC.
set_property(TARGET PkgConfig::SQLCIPHER APPEND PROPERTY INTERFACE_COMPILE_DEFINITIONS SQLITE_HAS_CODEC)

# FFmpeg is compiled against but not linked: kit opens its libraries when media is first read or
# written (src/kit/media/FFmpegSupport.h), so a process that never does spares their start-up.
set(ZENTRA_KIT_LIBRARIES
  Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Network Qt6::Multimedia Qt6::Svg Qt6::NetworkAuth
  Qt6::Concurrent PkgConfig::SOUNDTOUCH PocketSphinx::PocketSphinx PkgConfig::BOX2D
  Lame::Lame Dtl::Dtl PkgConfig::ICU Threads::Threads)

# The compile settings (definitions, include folders, options) of every outside library, without
# linking any: every target of ours compiles with all of them, so the one precompiled header stays
# valid for each, while each target links only the libraries it uses.
set(zentra_outside_targets ${ZENTRA_KIT_LIBRARIES} PkgConfig::FFMPEG Qt6::HttpServer PkgConfig::SQLCIPHER PkgConfig::MINIZIP
    PkgConfig::ZLIB PkgConfig::ICU PkgConfig::ESPEAK)
add_library(zentra_outside INTERFACE)
foreach(outside IN LISTS zentra_outside_targets)
  target_compile_definitions(zentra_outside INTERFACE $<TARGET_PROPERTY:${outside},INTERFACE_COMPILE_DEFINITIONS>)
  target_include_directories(zentra_outside SYSTEM INTERFACE $<TARGET_PROPERTY:${outside},INTERFACE_INCLUDE_DIRECTORIES>)
  target_compile_options(zentra_outside INTERFACE $<TARGET_PROPERTY:${outside},INTERFACE_COMPILE_OPTIONS>)
endforeach()
set_target_properties(zentra_outside PROPERTIES INTERFACE_POSITION_INDEPENDENT_CODE ON)
