# The 1-Wire network: the bridge, the search and the chip classes.
target_sources(tarvo_accessories PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ow_bridge.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ow_chips.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ow_ds28e04.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ow_network.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ow_slave.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rom_search.cpp)
