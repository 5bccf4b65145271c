# The third-party libraries of the web build, as the same imported targets the
# desktop build finds on the system, so the per-folder libraries link them
# unchanged:
#   box2d::box2d, PkgConfig::BULLET, Freetype::Freetype  built for emscripten by
#       scripts/web-deps from Debian's source packages (fetched by scripts/setup;
#       nothing is downloaded here)
# Included by the web section (cmake/web.cmake) instead of the find_package
# calls; when the sources are not fetched it defines none of them.

if(NOT EMSCRIPTEN)
  message(FATAL_ERROR "cmake/web_deps.cmake is for the emscripten build (configure with emcmake)")
endif()

set(SLOTS_WEB_DEPS_DIR "${CMAKE_SOURCE_DIR}/build/web-deps" CACHE PATH
    "The cache of third-party libraries built for the web (scripts/web-deps)")
set(SLOTS_WEB_DEPS_JOBS 4 CACHE STRING "Parallel jobs for building the web libraries")

# Builds what the cache lacks (the first time only; a few seconds of checks after).
execute_process(
  COMMAND "${CMAKE_SOURCE_DIR}/scripts/web-deps" --build --jobs "${SLOTS_WEB_DEPS_JOBS}" --cache "${SLOTS_WEB_DEPS_DIR}"
  RESULT_VARIABLE web_deps_result)
if(web_deps_result EQUAL 3)
  # Sources not fetched (scripts/setup does it): the scenes needing these
  # libraries are left out and say so in the game.
  message(WARNING "web build: Box2D, Bullet and FreeType are not fetched (run scripts/setup); "
                  "the wheel, dice and card scenes are left out")
  return()
elseif(NOT web_deps_result EQUAL 0)
  message(FATAL_ERROR "the web libraries could not be built (scripts/web-deps said why, above)")
endif()
include("${SLOTS_WEB_DEPS_DIR}/web-deps.cmake")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${SLOTS_WEB_DEPS_DIR}/web-deps.cmake")

function(slots_web_library target lib include)
  if(NOT EXISTS "${lib}")
    message(FATAL_ERROR "${target}: ${lib} is missing; rebuild the cache with scripts/web-deps")
  endif()
  add_library(${target} STATIC IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES IMPORTED_LOCATION "${lib}" INTERFACE_INCLUDE_DIRECTORIES "${include}")
endfunction()

slots_web_library(box2d::box2d "${SLOTS_WEB_BOX2D_PREFIX}/lib/libbox2d.a" "${SLOTS_WEB_BOX2D_PREFIX}/include")

# Bullet's three libraries, in link order.
slots_web_library(slots_web_BulletDynamics "${SLOTS_WEB_BULLET_PREFIX}/lib/libBulletDynamics.a"
                  "${SLOTS_WEB_BULLET_PREFIX}/include/bullet")
slots_web_library(slots_web_BulletCollision "${SLOTS_WEB_BULLET_PREFIX}/lib/libBulletCollision.a"
                  "${SLOTS_WEB_BULLET_PREFIX}/include/bullet")
slots_web_library(slots_web_LinearMath "${SLOTS_WEB_BULLET_PREFIX}/lib/libLinearMath.a"
                  "${SLOTS_WEB_BULLET_PREFIX}/include/bullet")
add_library(PkgConfig::BULLET INTERFACE IMPORTED GLOBAL)
target_link_libraries(PkgConfig::BULLET INTERFACE slots_web_BulletDynamics slots_web_BulletCollision slots_web_LinearMath)

slots_web_library(Freetype::Freetype "${SLOTS_WEB_FREETYPE_PREFIX}/lib/libfreetype.a"
                  "${SLOTS_WEB_FREETYPE_PREFIX}/include/freetype2")

# The card atlas sets its ranks in this font with FreeType (scene "Blackjack",
# RankFont): the page's file system has it at its desktop path, where
# eng::FindFontFile looks. (Directory-level, so the page's executable gets it.)
set(web_card_font "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf")
if(NOT EXISTS "${web_card_font}")
  message(FATAL_ERROR "${web_card_font} is missing (Debian's fonts-dejavu-core; run scripts/setup)")
endif()
add_link_options("SHELL:--preload-file ${web_card_font}@${web_card_font}")

message(STATUS "web libraries: box2d ${SLOTS_WEB_BOX2D_VERSION}, bullet ${SLOTS_WEB_BULLET_VERSION}, "
               "freetype ${SLOTS_WEB_FREETYPE_VERSION} (from ${SLOTS_WEB_DEPS_DIR})")
