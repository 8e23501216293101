# The mixer page helper needs WebKitGTK 4.1 (Debian's libwebkit2gtk-4.1-dev).
# Without it the helper is built as a stand-in that says so and ends, so the
# rest of the build and the client (which then has no mixer page) go on.
pkg_check_modules(CUEPAD_WEBKIT IMPORTED_TARGET webkit2gtk-4.1)
if(CUEPAD_WEBKIT_FOUND)
  target_link_libraries(${tool_name} PRIVATE PkgConfig::CUEPAD_WEBKIT)
  target_compile_definitions(${tool_name} PRIVATE CUEPAD_HAVE_WEBKIT=1)
else()
  message(STATUS "webkit2gtk-4.1 not found: cuepad-mixer-page is built without a web view")
endif()
