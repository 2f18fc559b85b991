# Sources of a library are every .cpp in its folder (not in sub-folders that are libraries
# of their own): adding a file needs no edit here.
function(kv_collect_sources out dir)
  file(GLOB srcs CONFIGURE_DEPENDS "${dir}/*.cpp")
  set(${out} ${srcs} PARENT_SCOPE)
endfunction()

# Headers that nearly every translation unit of the engine pulls in; precompiled once per target.
set(KV_PCH_HEADERS
  <algorithm> <cstdint> <cstring> <memory> <stdexcept> <string> <vector>
  <boost/lexical_cast.hpp> <QtCore/QString> <QtGui/QImage>)
