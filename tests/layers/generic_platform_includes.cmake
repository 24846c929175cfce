# The generic files of platform/ include no backend's header: a backend
# builds on them, never the other way. Fails naming each include that does.
file(GLOB generic ${SOURCE_DIR}/platform/*.h ${SOURCE_DIR}/platform/*.cpp)
set(found "")
foreach(file IN LISTS generic)
  file(STRINGS ${file} lines REGEX "#include \"platform/(posix|ffmpeg|media|canberra|qt|widgets)/")
  foreach(line IN LISTS lines)
    list(APPEND found "${file}: ${line}")
  endforeach()
endforeach()
if(found)
  list(JOIN found "\n" text)
  message(FATAL_ERROR "generic platform files include a backend:\n${text}")
endif()
