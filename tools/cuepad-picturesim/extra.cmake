# Reads pictures through the device layer's PNG reader and writes the block
# through the features' writer.
target_link_libraries(${tool_name} PRIVATE cuepad_ui cuepad_features)
