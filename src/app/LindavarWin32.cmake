# lindavar.exe: the entry point, the Win32 front end and the resources (icon, version
# information, manifest), linked statically, at the top of the build folder.
add_executable(lindavar WIN32 LindavarWin32.cpp ${PROJECT_SOURCE_DIR}/resources/lindavar.rc)
target_link_libraries(lindavar PRIVATE lindavar_app lindavar_vcl_win32 lindavar_version
                      lindavar_warnings)
target_link_options(lindavar PRIVATE -municode)
set_target_properties(lindavar PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
set_property(SOURCE ${PROJECT_SOURCE_DIR}/resources/lindavar.rc APPEND PROPERTY OBJECT_DEPENDS
             ${PROJECT_SOURCE_DIR}/resources/lindavar.ico
             ${CMAKE_BINARY_DIR}/generated/lindavar.manifest
             ${CMAKE_BINARY_DIR}/generated/Version.h)
