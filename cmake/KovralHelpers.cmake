# Sources of a library are every .cpp in its folder (not in sub-folders that are libraries
# of their own): adding a file needs no edit here.
function(kv_collect_sources out dir)
  file(GLOB srcs CONFIGURE_DEPENDS "${dir}/*.cpp")
  set(${out} ${srcs} PARENT_SCOPE)
endfunction()

# Headers that nearly every translation unit of the engine pulls in; precompiled once, by kvpaint,
# for every library above it and every benchmark and fuzz program (they share its options).
set(KV_PCH_HEADERS
  <algorithm> <cstdint> <cstring> <memory> <stdexcept> <string> <vector>
  <boost/lexical_cast.hpp> <QtCore/QString> <QtGui/QImage>)
function(kv_reuse_engine_pch)
  foreach(target ${ARGN})
    target_precompile_headers(${target} REUSE_FROM kvpaint)
  endforeach()
endfunction()
