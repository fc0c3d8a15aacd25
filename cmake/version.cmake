# SPDX-License-Identifier: Apache-2.0
# The version block our programs carry: Linux executables have no version resource, so each program
# gets an ELF note (owner "Domiplan", type 1) holding four 16-bit numbers, major.minor.release.build.
# The updater reads it from the installed designer to learn the installed version.
#
#   domiplan_embed_version(<target> [VERSION a.b.c.d])
#
# Without VERSION the block carries the project version of project(... VERSION a.b.c.d).

# The four numbers as text ("1.0.0.0"), for programs that print their version.
set(_tweak ${PROJECT_VERSION_TWEAK})
if(_tweak STREQUAL "")
  set(_tweak 0)
endif()
set(DOMIPLAN_VERSION_TEXT "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.${_tweak}")
unset(_tweak)

# Cached so the function works from any folder, not only the one that included this file.
set(_DOMIPLAN_VERSION_TEMPLATE ${CMAKE_CURRENT_LIST_DIR}/version_note.cpp.in CACHE INTERNAL "")

function(domiplan_embed_version target)
  cmake_parse_arguments(ARG "" "VERSION" "" ${ARGN})
  if(ARG_VERSION)
    set(_version ${ARG_VERSION})
  else()
    set(_tweak ${PROJECT_VERSION_TWEAK})
    if(_tweak STREQUAL "")
      set(_tweak 0)
    endif()
    set(_version "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.${_tweak}")
  endif()
  if(NOT _version MATCHES "^([0-9]+)\\.([0-9]+)\\.([0-9]+)\\.([0-9]+)$")
    message(FATAL_ERROR "domiplan_embed_version(${target}): '${_version}' is not four numbers")
  endif()
  foreach(i 1 2 3 4)
    if(CMAKE_MATCH_${i} GREATER 65535)
      message(FATAL_ERROR "domiplan_embed_version(${target}): part ${i} of '${_version}' exceeds 65535")
    endif()
  endforeach()
  set(V_MAJOR ${CMAKE_MATCH_1})
  set(V_MINOR ${CMAKE_MATCH_2})
  set(V_RELEASE ${CMAKE_MATCH_3})
  set(V_BUILD ${CMAKE_MATCH_4})
  set(_out ${CMAKE_CURRENT_BINARY_DIR}/${target}_version_note.cpp)
  configure_file(${_DOMIPLAN_VERSION_TEMPLATE} ${_out} @ONLY)
  # Added as a source of the program itself: from a static library the linker would drop the object,
  # since nothing refers to the note.
  target_sources(${target} PRIVATE ${_out})
endfunction()
