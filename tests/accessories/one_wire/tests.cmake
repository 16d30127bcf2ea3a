# The 1-Wire network and chips against the simulated bridge, compiled in; and
# the 1-Wire exports on a simulated camera (POSIX only: the simulator is).
if(TARVO_BUILD_SIM)
  tarvo_add_test(one_wire_network_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/one_wire_network_test.cpp
      ${PROJECT_SOURCE_DIR}/sim/accessories/one_wire/sim_one_wire_bridge.cpp
      ${PROJECT_SOURCE_DIR}/sim/accessories/one_wire/sim_one_wire_chip.cpp
    LIBS tarvo_accessories)
  target_include_directories(one_wire_network_tests PRIVATE ${PROJECT_SOURCE_DIR}/sim)
  tarvo_add_test(one_wire_export_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/one_wire_exports_test.cpp
      ${PROJECT_SOURCE_DIR}/tests/api/simulated_camera.cpp
    LIBS tarvo_api tarvo_test_archive tarvo_sim)
endif()
