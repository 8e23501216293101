target_link_libraries(${tool_name} PRIVATE cuepad_ui)
