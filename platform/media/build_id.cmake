# Writes OUTPUT, a header defining NAME (VELMORA_MEDIA_BUILD_ID unless
# given) as a module's build: the SHA-256 of the contents of FILES
# (separated by '|'), the module's sources and the interface it shares
# with the program. Rewritten only when it changes, so
# that nothing rebuilds for nothing.
string(REPLACE "|" ";" files "${FILES}")
set(text "")
foreach(file IN LISTS files)
  file(READ "${file}" content HEX)
  string(APPEND text "${content}|")
endforeach()
string(SHA256 id "${text}")
if(NOT NAME)
  set(NAME VELMORA_MEDIA_BUILD_ID)
endif()
set(header "#pragma once\n#define ${NAME} \"${id}\"\n")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
endif()
if(NOT old STREQUAL header)
  file(WRITE "${OUTPUT}" "${header}")
endif()
