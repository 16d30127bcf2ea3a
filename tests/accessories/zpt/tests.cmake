# The camera-bus spectrograph: its record and the motor arithmetic on their
# own, and the spectrograph itself on a simulated camera.
tarvo_add_test(zpt_record_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/zpt_record_test.cpp
  LIBS tarvo_accessories)
tarvo_add_test(zpt_motion_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/zpt_motion_test.cpp
    ${PROJECT_SOURCE_DIR}/tests/controller/micro_fixture.cpp
    ${PROJECT_SOURCE_DIR}/tests/controller/fake_card.cpp
  LIBS tarvo_controller tarvo_builtin_archive)
if(TARVO_BUILD_SIM)
  tarvo_add_test(zpt_spectrograph_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/zpt_spectrograph_test.cpp
      ${PROJECT_SOURCE_DIR}/tests/api/simulated_camera.cpp
    LIBS tarvo_api tarvo_test_archive tarvo_sim)
endif()
