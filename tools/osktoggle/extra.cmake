# osktoggle chooses and drives the system keyboard exactly as the client does:
# it is built with the client's own choice of keyboard (features/keyboard/system_keyboard,
# which needs only the core), not with the screen.
target_sources(${tool_name} PRIVATE ${CMAKE_SOURCE_DIR}/features/keyboard/system_keyboard.cpp)
