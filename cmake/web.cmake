# The game in a browser: WebAssembly through Debian's emscripten (3.1.6),
# configured by scripts/web (emcmake cmake ... ; EM_CACHE under build/).
#
# Only the game's own libraries are compiled, at -O1 (the page is built in CI
# too, so it must stay cheap), and no tests or benchmarks. What the desktop
# takes from Debian's libraries comes from the browser instead:
#   - drawing, input and the frame loop: platform/backend/web (WebGL, page events,
#     requestAnimationFrame);
#   - stored settings, HTTP and sound: the factories of
#     platform/backend/web/web_services.hpp (browser storage, fetch, WebAudio);
#   - Box2D, Bullet and FreeType: imported targets made by cmake/web_deps.cmake
#     (built from Debian's source packages) under the desktop's target names.
#     A bonus scene whose library is not there shows a notice instead.

# Emscripten's cache of system libraries (scripts/web's EM_CACHE, under build/)
# for every compile and link, also when the build is run by hand later.
if(DEFINED ENV{EM_CACHE})
  set(SLOTS_EM_CACHE "$ENV{EM_CACHE}" CACHE PATH "emscripten's cache for this build")
endif()
if(SLOTS_EM_CACHE)
  set(CMAKE_CXX_COMPILER_LAUNCHER "${CMAKE_COMMAND}" -E env "EM_CACHE=${SLOTS_EM_CACHE}" "EM_FROZEN_CACHE=")
  set_property(GLOBAL PROPERTY RULE_LAUNCH_LINK "${CMAKE_COMMAND} -E env EM_CACHE=${SLOTS_EM_CACHE} EM_FROZEN_CACHE=")
endif()

set(SLOTS_ASSETS_DIR "/assets")  # where the page's preloaded files appear
set(CMAKE_CXX_FLAGS_RELEASE "-O1 -DNDEBUG")
if(NOT CMAKE_BUILD_TYPE STREQUAL "Release")
  message(STATUS "web build: ${CMAKE_BUILD_TYPE} (scripts/web builds Release at -O1)")
endif()
# The game catches exceptions (a scene file that fails to load), so they must
# be real ones rather than emscripten's default abort.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
# The routines' coroutines hand over to each other by tail calls (WebAssembly's
# tail-call feature: every current browser has it). Their types come from the
# compat <coroutine>, which the compiler would rather see under their C++20 names.
add_compile_options(-mtail-call -Wno-deprecated-experimental-coroutine)
add_link_options(-mtail-call)

# Header-only libraries from the host: nlohmann's JSON and fmt (header-only
# mode). Linked in by folder, not the whole of /usr/include, so the host's C
# library never mixes with emscripten's.
set(web_host_headers "${CMAKE_BINARY_DIR}/host-headers")
file(MAKE_DIRECTORY "${web_host_headers}")
foreach(lib nlohmann fmt)
  if(NOT EXISTS "/usr/include/${lib}")
    message(FATAL_ERROR "web build: /usr/include/${lib} is missing (scripts/setup installs nlohmann-json3-dev and libfmt-dev)")
  endif()
  if(NOT EXISTS "${web_host_headers}/${lib}")
    file(CREATE_LINK "/usr/include/${lib}" "${web_host_headers}/${lib}" SYMBOLIC)
  endif()
endforeach()
add_library(web_host_headers INTERFACE)
target_include_directories(web_host_headers SYSTEM INTERFACE "${web_host_headers}")
target_compile_definitions(web_host_headers INTERFACE FMT_HEADER_ONLY=1)
add_library(nlohmann_json::nlohmann_json ALIAS web_host_headers)
add_library(fmt::fmt ALIAS web_host_headers)
# What emscripten's C++ library lacks of C++20 (<coroutine>, float from_chars).
include_directories(BEFORE SYSTEM "${CMAKE_SOURCE_DIR}/platform/backend/web/compat")

# One library per folder, as on the desktop; `EXCLUDE` drops files by regex.
function(web_library name)
  cmake_parse_arguments(ARG "" "EXCLUDE" "DIRS;DEPS" ${ARGN})
  set(srcs)
  foreach(dir ${ARG_DIRS})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${dir}/*.cpp")
    list(APPEND srcs ${found})
  endforeach()
  if(ARG_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "${ARG_EXCLUDE}")
  endif()
  slots_unity_alone(${srcs})
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}")
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# Box2D, Bullet and FreeType for the web, when they have been built (22c's hook:
# it defines box2d::box2d, PkgConfig::BULLET and Freetype::Freetype as imported
# targets, or leaves any of them out).
include("${CMAKE_SOURCE_DIR}/cmake/web_deps.cmake" OPTIONAL)

web_library(platform_engine DIRS platform/engine DEPS nlohmann_json::nlohmann_json fmt::fmt)
target_compile_definitions(platform_engine PUBLIC SLOTS_ASSETS_DIR="${SLOTS_ASSETS_DIR}" SLOTS_WEB=1)
web_library(platform_notifications DIRS platform/notifications DEPS platform_engine)
# HTTP without curl: the request and service types; the browser's fetch client
# lives in the web backend.
web_library(platform_http DIRS platform/http EXCLUDE "/curl_http_client\\.cpp$" DEPS platform_engine)
web_library(platform_ads DIRS platform/ads DEPS platform_engine platform_http)
web_library(platform_leaderboard DIRS platform/leaderboard DEPS platform_engine platform_http)
web_library(slot_rules DIRS slot_engine/rules DEPS platform_engine)
web_library(profile DIRS profile DEPS platform_engine platform_notifications slot_rules)
file(GLOB_RECURSE web_slot_srcs CONFIGURE_DEPENDS
  "${CMAKE_SOURCE_DIR}/slot_engine/*.cpp" "${CMAKE_SOURCE_DIR}/slot_features/*.cpp")
list(FILTER web_slot_srcs EXCLUDE REGEX "/slot_engine/rules/")
slots_unity_alone(${web_slot_srcs})
add_library(slot STATIC ${web_slot_srcs})
target_include_directories(slot PUBLIC "${CMAKE_SOURCE_DIR}")
web_library(services DIRS services DEPS profile platform_http platform_ads)
target_link_libraries(slot PUBLIC slot_rules profile platform_engine services)
web_library(memory_game DIRS memory_game DEPS profile platform_engine)
web_library(horse_race DIRS horse_race DEPS profile platform_engine slot_rules)
web_library(startup DIRS startup DEPS profile platform_engine services platform_leaderboard)

set(web_games slot memory_game horse_race startup)
set(web_left_out)
if(TARGET box2d::box2d)
  web_library(platform_physics2d DIRS platform/physics2d DEPS platform_engine box2d::box2d)
  web_library(wheel DIRS wheel DEPS profile platform_engine platform_physics2d)
  list(APPEND web_games wheel)
else()
  list(APPEND web_left_out SLOTS_WITHOUT_BOX2D)
endif()
if(TARGET PkgConfig::BULLET)
  web_library(platform_physics3d DIRS platform/physics3d DEPS platform_engine PkgConfig::BULLET)
  web_library(dice DIRS dice DEPS profile platform_engine platform_physics3d)
  list(APPEND web_games dice)
else()
  list(APPEND web_left_out SLOTS_WITHOUT_BULLET)
endif()
if(TARGET Freetype::Freetype)
  web_library(platform_fonts DIRS platform/fonts DEPS platform_engine Freetype::Freetype fmt::fmt)
  web_library(cards DIRS cards DEPS profile platform_engine platform_fonts)
  list(APPEND web_games cards)
else()
  list(APPEND web_left_out SLOTS_WITHOUT_FREETYPE)
endif()
if(web_left_out)
  message(STATUS "web build: left out for now: ${web_left_out} (their scenes show a notice)")
endif()

# The web backend: drawing, input and the frame loop, and the browser's
# storage, HTTP and sound. Its JavaScript halves are emscripten libraries.
web_library(platform_backend_web DIRS platform/backend/web DEPS platform_engine platform_http)
# The spin key's tap on the spin button is the desktop's own (it needs nothing of SDL).
target_sources(platform_backend_web PRIVATE "${CMAKE_SOURCE_DIR}/platform/backend/sdl/spin_key.cpp")
file(GLOB web_js_libraries CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/platform/backend/web/*.js")

# The page's program: the web `main`, the scene table and the session's registrations.
add_executable(slots
  "${CMAKE_SOURCE_DIR}/web/web_main.cpp"
  "${CMAKE_SOURCE_DIR}/web/web_session.cpp"
  "${CMAKE_SOURCE_DIR}/app/game_scenes.cpp"
  "${CMAKE_SOURCE_DIR}/app/not_offered_scene.cpp"
  "${CMAKE_SOURCE_DIR}/app/session_registrations.cpp")
target_include_directories(slots PRIVATE "${CMAKE_SOURCE_DIR}")
target_compile_definitions(slots PRIVATE ${web_left_out})
target_link_libraries(slots PRIVATE ${web_games} platform_backend_web platform_ads platform_leaderboard)
foreach(js ${web_js_libraries})
  target_link_options(slots PRIVATE "SHELL:--js-library ${js}")
  set_property(TARGET slots APPEND PROPERTY LINK_DEPENDS "${js}")
endforeach()
# The browser test's read-only page hooks (web_test_hooks.cpp) are called only
# from the page: one named symbol pulls their file out of the library.
target_link_options(slots PRIVATE "-Wl,--undefined=slots_web_scene")
target_link_options(slots PRIVATE
  -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=33554432
  -sEXPORTED_RUNTIME_METHODS=ccall,UTF8ToString
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets")
file(GLOB_RECURSE web_assets CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/assets/*")
set_property(TARGET slots APPEND PROPERTY LINK_DEPENDS ${web_assets})
