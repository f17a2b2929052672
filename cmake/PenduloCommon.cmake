# Compile settings shared by every Pendulo target: link pendulo_common PRIVATE to get them.
add_library(pendulo_common INTERFACE)
target_compile_features(pendulo_common INTERFACE cxx_std_20)
set(_warnings -Wall -Wextra -Wno-unused-parameter -Wnon-virtual-dtor -Woverloaded-virtual -Wcast-qual -Wshadow)
if(PENDULO_WARNINGS_AS_ERRORS)
  list(APPEND _warnings -Werror)
endif()
# C++ only: the few generated C sources (Wayland protocol code) are not held to them.
target_compile_options(pendulo_common INTERFACE "$<$<COMPILE_LANGUAGE:CXX>:${_warnings}>")
target_compile_definitions(pendulo_common INTERFACE
  QT_NO_URL_CAST_FROM_STRING
  QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
  QT_NO_FOREACH
  QT_NO_KEYWORDS
  PENDULO_VERSION="${PROJECT_VERSION}")

# Adds the static library of one layer from the sources listed (relative to the calling folder). Every
# layer includes through the one include root src/, so an include names its layer: "core/store/Context.h".
function(pendulo_add_layer_library target)
  add_library(${target} STATIC ${ARGN})
  target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(${target} PRIVATE pendulo_common)
endfunction()

# Generates the client code of a Wayland protocol (XML) with wayland-scanner and adds it to `target`, with
# the generated folder as a SYSTEM include (the generated header is not ours to keep free of warnings).
function(pendulo_add_wayland_protocol target scanner protocol_xml)
  get_filename_component(_name "${protocol_xml}" NAME_WE)
  set(_generated "${CMAKE_CURRENT_BINARY_DIR}/wayland")
  add_custom_command(
    OUTPUT "${_generated}/${_name}-client-protocol.h" "${_generated}/${_name}-protocol.c"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${_generated}"
    COMMAND ${scanner} client-header "${protocol_xml}" "${_generated}/${_name}-client-protocol.h"
    COMMAND ${scanner} private-code "${protocol_xml}" "${_generated}/${_name}-protocol.c"
    DEPENDS "${protocol_xml}"
    VERBATIM)
  target_sources(${target} PRIVATE "${_generated}/${_name}-client-protocol.h" "${_generated}/${_name}-protocol.c")
  target_include_directories(${target} SYSTEM PRIVATE "${_generated}")
endfunction()
