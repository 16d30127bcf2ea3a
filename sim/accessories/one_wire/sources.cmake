# The simulated 1-Wire bridge and its chips.
target_sources(tarvo_sim PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/one_wire_control.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sim_one_wire_bridge.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sim_one_wire_chip.cpp)
