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
