# Game files reach third-party libraries only through platform/: a game file that includes one of
# their headers must fail to compile, and every header platform offers the game must compile on
# its own. Each probe is compiled with the very command the build uses for a game file (taken from
# compile_commands.json), only the source and object swapped.
#
#   cmake -DCOMPILE_COMMANDS=<build>/compile_commands.json -DSOURCE_DIR=<source> -DWORK_DIR=<dir>
#         -P WallTest.cmake
cmake_minimum_required(VERSION 3.25)

foreach(v COMPILE_COMMANDS SOURCE_DIR WORK_DIR)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "WallTest.cmake needs -D${v}=...")
  endif()
endforeach()

file(READ ${COMPILE_COMMANDS} commands)
string(JSON count LENGTH "${commands}")
math(EXPR last "${count} - 1")
set(game_command "")
foreach(i RANGE ${last})
  string(JSON file GET "${commands}" ${i} file)
  if(file MATCHES "^${SOURCE_DIR}/core/[^/]+\\.cpp$")
    string(JSON game_command GET "${commands}" ${i} command)
    string(JSON game_directory GET "${commands}" ${i} directory)
    set(game_file ${file})
    break()
  endif()
endforeach()
if(game_command STREQUAL "")
  message(FATAL_ERROR "no game file under core/ in ${COMPILE_COMMANDS}")
endif()

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

# Compiles `text` as a game file would be; sets <result> to the exit code and <output> to the
# compiler's messages.
function(compile_as_game name text result output)
  set(source ${WORK_DIR}/${name}.cpp)
  file(WRITE ${source} "${text}")
  separate_arguments(args UNIX_COMMAND "${game_command}")
  set(command)
  set(skip_next FALSE)
  foreach(a IN LISTS args)
    if(skip_next)
      set(skip_next FALSE)
    elseif(a STREQUAL "-o")
      list(APPEND command -o ${WORK_DIR}/${name}.o)
      set(skip_next TRUE)
    elseif(a STREQUAL game_file)
      list(APPEND command ${source})
    else()
      list(APPEND command ${a})
    endif()
  endforeach()
  execute_process(COMMAND ${command} WORKING_DIRECTORY ${game_directory} RESULT_VARIABLE r OUTPUT_VARIABLE o ERROR_VARIABLE o)
  set(${result} ${r} PARENT_SCOPE)
  set(${output} "${o}" PARENT_SCOPE)
endfunction()

set(failures 0)

# Each library as the game might spell it: bare as platform's sources do, through its folder on
# the system path, and one of the library's inner headers.
set(forbidden
  "<btBulletDynamicsCommon.h>" "<bullet/btBulletDynamicsCommon.h>" "<LinearMath/btVector3.h>"
  "<DetourNavMesh.h>" "<recastnavigation/DetourNavMeshQuery.h>" "<Recast.h>"
  "<SDL.h>" "<SDL2/SDL.h>" "<SDL2/SDL_video.h>"
  "<GL/gl.h>" "<GL/glext.h>" "<epoxy/gl.h>"
  "<imgui.h>" "<stb_image.h>" "<box2d/box2d.h>"
  # platform's own internal headers, which carry Bullet with them
  "\"platform/physics/PhysicsBody.h\"" "\"platform/physics/Broadphase.h\"")
foreach(header IN LISTS forbidden)
  string(MAKE_C_IDENTIFIER "${header}" name)
  compile_as_game(forbidden_${name} "#include ${header}\nint probe() { return 0; }\n" r out)
  if(r EQUAL 0)
    message(SEND_ERROR "a game file including ${header} compiled")
    math(EXPR failures "${failures} + 1")
  elseif(NOT out MATCHES "the game reaches [^\n]* only through platform/")
    message(SEND_ERROR "a game file including ${header} failed, but not at the wall:\n${out}")
    math(EXPR failures "${failures} + 1")
  else()
    string(REGEX MATCH "[^\n]*the game reaches [^\n]*" line "${out}")
    message(STATUS "stopped: #include ${header}\n    ${line}")
  endif()
endforeach()

# Every platform header the game may include compiles in a game file, so none of them carries a
# third-party header in with it (the window backend and platform's internal headers excepted).
file(GLOB_RECURSE platform_headers RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/platform/*.h)
list(FILTER platform_headers EXCLUDE REGEX "^platform/sdl/")
list(REMOVE_ITEM platform_headers platform/physics/PhysicsBody.h platform/physics/Broadphase.h)
set(text "")
foreach(h IN LISTS platform_headers)
  string(APPEND text "#include \"${h}\"\n")
endforeach()
compile_as_game(every_platform_header "${text}int probe() { return 0; }\n" r out)
list(LENGTH platform_headers n)
if(NOT r EQUAL 0)
  message(SEND_ERROR "the ${n} platform headers the game may include do not compile in a game file:\n${out}")
  math(EXPR failures "${failures} + 1")
else()
  message(STATUS "compiled: all ${n} platform headers the game may include, in one game file")
endif()

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} wall probe(s) failed")
endif()
message(STATUS "wall holds")
