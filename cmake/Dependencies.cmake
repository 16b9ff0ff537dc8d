# Imported targets for the dependencies built by scripts/bootstrap.sh (see the VEXMORA_*_DIR variables).
find_library(VEXMORA_ZLIB NAMES libz.a z REQUIRED)

add_library(deps::zlib STATIC IMPORTED)
set_target_properties(deps::zlib PROPERTIES IMPORTED_LOCATION ${VEXMORA_ZLIB})

add_library(deps::curl STATIC IMPORTED)
set_target_properties(deps::curl PROPERTIES
  IMPORTED_LOCATION ${VEXMORA_CURL_DIR}/lib/libcurl.a
  INTERFACE_INCLUDE_DIRECTORIES ${VEXMORA_CURL_DIR}/include
  INTERFACE_COMPILE_DEFINITIONS CURL_STATICLIB
  INTERFACE_LINK_LIBRARIES "deps::zlib;ws2_32;crypt32;secur32;bcrypt;advapi32")

add_library(deps::jsoncpp STATIC IMPORTED)
set_target_properties(deps::jsoncpp PROPERTIES
  IMPORTED_LOCATION ${VEXMORA_JSONCPP_DIR}/lib/libjsoncpp.a
  INTERFACE_INCLUDE_DIRECTORIES ${VEXMORA_JSONCPP_DIR}/include)

add_library(deps::pugixml STATIC IMPORTED)
set_target_properties(deps::pugixml PROPERTIES
  IMPORTED_LOCATION ${VEXMORA_PUGIXML_DIR}/lib/libpugixml.a
  INTERFACE_INCLUDE_DIRECTORIES ${VEXMORA_PUGIXML_DIR}/include
  INTERFACE_COMPILE_DEFINITIONS PUGIXML_WCHAR_MODE)

# Header-only: stb_image and nanosvg are compiled once each, inside the UI library.
add_library(deps::stb INTERFACE IMPORTED)
set_target_properties(deps::stb PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${VEXMORA_STB_DIR})
add_library(deps::nanosvg INTERFACE IMPORTED)
set_target_properties(deps::nanosvg PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${VEXMORA_NANOSVG_DIR})
