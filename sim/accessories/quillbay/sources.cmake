# The simulated Quillbay spectrograph.
target_sources(tarvo_sim PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/quillbay_factory_image.cpp
  ${CMAKE_CURRENT_LIST_DIR}/quillbay_sim_control.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sim_quillbay.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sim_quillbay_motors.cpp)
