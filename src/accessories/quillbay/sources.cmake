# The Quillbay spectrograph: its record and EEPROM image, its control.
target_sources(tarvo_accessories PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/eequil_data.cpp
  ${CMAKE_CURRENT_LIST_DIR}/eequil_eeprom_image.cpp
  ${CMAKE_CURRENT_LIST_DIR}/eequil_ini_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/eequil_transfers.cpp)
target_sources(tarvo_accessories PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/eequil_conversions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/eequil_motion.cpp
  ${CMAKE_CURRENT_LIST_DIR}/quillbay.cpp
  ${CMAKE_CURRENT_LIST_DIR}/quillbay_filter_wheel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/quillbay_flipper_shutter_ports.cpp
  ${CMAKE_CURRENT_LIST_DIR}/quillbay_gratings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/quillbay_homing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/quillbay_moves.cpp
  ${CMAKE_CURRENT_LIST_DIR}/quillbay_ramp.cpp
  ${CMAKE_CURRENT_LIST_DIR}/quillbay_slits.cpp
  ${CMAKE_CURRENT_LIST_DIR}/quillbay_store.cpp
  ${CMAKE_CURRENT_LIST_DIR}/quillbay_wavelength.cpp)
