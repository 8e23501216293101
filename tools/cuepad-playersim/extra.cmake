# cuepad-playersim serves HTTP with Debian's cpp-httplib (libcpp-httplib-dev),
# a compiled library whose header must see the same configuration macros the
# library was built with; pkg-config supplies them.
pkg_check_modules(CPP_HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
target_link_libraries(${tool_name} PRIVATE PkgConfig::CPP_HTTPLIB Threads::Threads)
