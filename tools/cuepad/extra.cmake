# The cuepad program: with the screen library when it is built, and with SDL
# audio for the doorbell when SDL is there. Without either the program still
# builds and runs headless.
if(TARGET cuepad_ui)
  target_link_libraries(${tool_name} PRIVATE cuepad_ui)
  target_compile_definitions(${tool_name} PRIVATE CUEPAD_HAVE_UI=1)
  if(TARGET cuepad_features)
    target_link_libraries(${tool_name} PRIVATE cuepad_features)
    target_compile_definitions(${tool_name} PRIVATE CUEPAD_HAVE_FEATURES=1)
  endif()
endif()
pkg_check_modules(CUEPAD_SDL2_AUDIO IMPORTED_TARGET sdl2)
if(CUEPAD_SDL2_AUDIO_FOUND)
  target_link_libraries(${tool_name} PRIVATE PkgConfig::CUEPAD_SDL2_AUDIO)
  target_compile_definitions(${tool_name} PRIVATE CUEPAD_HAVE_SDL_AUDIO=1)
endif()
