# The camera-bus spectrograph: its record, the accessory and its device count.
target_sources(tarvo_accessories PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/eeprom_data.cpp
  ${CMAKE_CURRENT_LIST_DIR}/eeprom_map.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_keys.cpp
  ${CMAKE_CURRENT_LIST_DIR}/zpt_aperture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/zpt_control.cpp
  ${CMAKE_CURRENT_LIST_DIR}/zpt_manager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/zpt_moves.cpp
  ${CMAKE_CURRENT_LIST_DIR}/zpt_ports.cpp
  ${CMAKE_CURRENT_LIST_DIR}/zpt_position_store.cpp
  ${CMAKE_CURRENT_LIST_DIR}/zpt_turret.cpp
  ${CMAKE_CURRENT_LIST_DIR}/zpt_wavelength.cpp
  ${CMAKE_CURRENT_LIST_DIR}/zpt_wavelength_homing.cpp)
