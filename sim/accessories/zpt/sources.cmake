# The simulated camera-bus spectrograph.
target_sources(tarvo_sim PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/sim_zpt.cpp
  ${CMAKE_CURRENT_LIST_DIR}/zpt_sim_control.cpp)
