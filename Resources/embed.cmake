# Builds the resource script and the headers it includes into the portable platform, so that the
# one script describes the menu and the dialog on every platform. Produces the library
# `quorvane_resource_files`, whose table portable::resources::BuiltInResourceFile reads. The
# Windows build compiles the script with the resource compiler instead.
if(WIN32)
    return()
endif()

set(quorvane_resource_files quorvane.rc resource.h)
set(quorvane_embedded_source ${CMAKE_CURRENT_BINARY_DIR}/quorvane_resource_files.cpp)

set(content "// Generated from Resources/ by Resources/embed.cmake. Do not edit.\n")
string(APPEND content "#include <cstddef>\n\nnamespace portable::resources::embedded\n{\n")
string(APPEND content "struct File\n{\n    const char* name;\n    const char* text;\n};\n")
string(APPEND content "extern const File kFiles[];\nextern const std::size_t kFileCount;\n")
string(APPEND content "const File kFiles[] = {\n")
foreach(name IN LISTS quorvane_resource_files)
    set(path ${CMAKE_CURRENT_SOURCE_DIR}/${name})
    file(READ ${path} text)
    string(FIND "${text}" ")quorvane_rc\"" clash)
    if(NOT clash EQUAL -1)
        message(FATAL_ERROR "${path} contains the raw-string delimiter used to embed it")
    endif()
    string(APPEND content "    {\"${name}\", R\"quorvane_rc(${text})quorvane_rc\"},\n")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${path})
endforeach()
list(LENGTH quorvane_resource_files count)
string(APPEND content "};\nconst std::size_t kFileCount = ${count};\n} // namespace portable::resources::embedded\n")

file(WRITE ${quorvane_embedded_source}.new "${content}")
configure_file(${quorvane_embedded_source}.new ${quorvane_embedded_source} COPYONLY)

add_library(quorvane_resource_files STATIC ${quorvane_embedded_source})
target_link_libraries(quorvane_resource_files PRIVATE quorvane_warnings)
