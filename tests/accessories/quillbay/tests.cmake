# The Quillbay record against a simulated Quillbay reached directly (the
# simulated spectrograph is plain C++, so these run on every target).
set(quillbay_sim_dir ${PROJECT_SOURCE_DIR}/sim/accessories/quillbay)
tarvo_add_test(quillbay_record_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/eequil_eeprom_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/eequil_transfers_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/eequil_ini_file_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sim_quillbay_test.cpp
    ${quillbay_sim_dir}/quillbay_factory_image.cpp
    ${quillbay_sim_dir}/sim_quillbay.cpp
    ${quillbay_sim_dir}/sim_quillbay_motors.cpp
  LIBS tarvo_accessories)
target_include_directories(quillbay_record_tests PRIVATE ${PROJECT_SOURCE_DIR}/sim)

# The Quillbay control: its own logic against a recording bus (every target),
# and its drives against a simulated Quillbay on a simulated camera's bus.
tarvo_add_test(quillbay_control_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/quillbay_control_test.cpp
  LIBS tarvo_accessories)
if(TARVO_BUILD_SIM)
  tarvo_add_test(quillbay_control_sim_tests
    SOURCES
      ${CMAKE_CURRENT_LIST_DIR}/quillbay_control_sim_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/quillbay_camera_fixture.cpp
      ${PROJECT_SOURCE_DIR}/tests/api/simulated_camera.cpp
    LIBS tarvo_api tarvo_test_archive tarvo_sim)
  target_include_directories(quillbay_control_sim_tests PRIVATE ${PROJECT_SOURCE_DIR}/sim)
endif()
if(NOT WIN32)
  target_sources(quillbay_record_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/eequil_comm_address_test.cpp)
endif()
# The record over a simulated camera's bus.
if(TARVO_BUILD_SIM)
  tarvo_add_test(quillbay_record_sim_tests
    SOURCES
      ${CMAKE_CURRENT_LIST_DIR}/eequil_camera_test.cpp
      ${PROJECT_SOURCE_DIR}/tests/api/simulated_camera.cpp
    LIBS tarvo_api tarvo_test_archive tarvo_sim)
  target_include_directories(quillbay_record_sim_tests PRIVATE ${PROJECT_SOURCE_DIR}/sim)
endif()
