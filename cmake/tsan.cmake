# The ThreadSanitizer build (-DSLOTS_TSAN=ON, scripts/test's TSan block): the
# parts of the game that run on more than one thread, each with its tests,
# and nothing else, so the build stays small:
#   tsan_http      the HTTP client's worker thread, slots-server's request
#                  threads and its stores (tests/http)
#   tsan_simulate  math mode's threads (`slots simulate --threads`) and the
#                  exact walks' parts (`slots rtp`)
find_package(GTest REQUIRED)
include(GoogleTest)
enable_testing()

file(GLOB tsan_http_srcs CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/http/*.cpp")
add_executable(tsan_http ${tsan_http_srcs})
target_include_directories(tsan_http PRIVATE "${CMAKE_SOURCE_DIR}/tests")
target_link_libraries(tsan_http PRIVATE platform_http platform_backend_headless slots_server_lib GTest::gtest GTest::gtest_main)
add_dependencies(tsan_http slots-server)
target_compile_definitions(tsan_http PRIVATE SLOTS_BINARY_DIR="${CMAKE_BINARY_DIR}")

# Math mode without the bonus scenes: the trips' payout registry is left out
# (tsan_no_trip_payouts.cpp), the runs under test state their trips' figures.
file(GLOB tsan_sim_srcs CONFIGURE_DEPENDS
  "${CMAKE_SOURCE_DIR}/app/simulate_math.cpp" "${CMAKE_SOURCE_DIR}/app/simulate_mpi.cpp"
  "${CMAKE_SOURCE_DIR}/app/sim_*.cpp" "${CMAKE_SOURCE_DIR}/app/rtp*.cpp")
add_executable(tsan_simulate ${tsan_sim_srcs} "${CMAKE_SOURCE_DIR}/tests/app/simulate_threads_test.cpp"
               "${CMAKE_SOURCE_DIR}/tests/slot_engine/walk_threads_test.cpp"
               "${CMAKE_SOURCE_DIR}/cmake/tsan_no_trip_payouts.cpp")
target_include_directories(tsan_simulate PRIVATE "${CMAKE_SOURCE_DIR}" "${CMAKE_SOURCE_DIR}/tests")
target_link_libraries(tsan_simulate PRIVATE slot GTest::gtest GTest::gtest_main)

foreach(t tsan_http tsan_simulate)
  gtest_discover_tests(${t} DISCOVERY_TIMEOUT 300 DISCOVERY_MODE PRE_TEST)
endforeach()
