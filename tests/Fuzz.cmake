# station_add_fuzz_test(NAME name LABEL label SOURCES files... [LIBRARIES targets...]
#                       [QT_MODULES Qt6::Gui...] [SYSTEM_LIBRARIES files...]
#                       [CORPUS folder] [ARGS libfuzzer-options...])
# A libFuzzer target run as a test with a bounded number of runs. It needs clang: a clang
# build compiles it as one of its targets; a gcc build compiles it in a separate step with
# clang++ when clang++ is there, and declares no test when it is not.
function(station_add_fuzz_test)
    cmake_parse_arguments(FUZZ "" "NAME;LABEL;CORPUS"
                          "SOURCES;LIBRARIES;ARGS;QT_MODULES;SYSTEM_LIBRARIES" ${ARGN})
    set(options -fsanitize=fuzzer,address -fno-omit-frame-pointer)
    if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        add_executable(${FUZZ_NAME} ${FUZZ_SOURCES})
        target_compile_options(${FUZZ_NAME} PRIVATE ${options})
        target_link_options(${FUZZ_NAME} PRIVATE ${options})
        target_include_directories(${FUZZ_NAME} PRIVATE ${CMAKE_SOURCE_DIR}/src)
        target_link_libraries(${FUZZ_NAME} PRIVATE station_common ${FUZZ_LIBRARIES} Qt6::Core
                              ${FUZZ_QT_MODULES} ${FUZZ_SYSTEM_LIBRARIES})
        set(executable $<TARGET_FILE:${FUZZ_NAME}>)
    else()
        find_program(STATION_CLANGXX NAMES clang++ clang++-14)
        if(NOT STATION_CLANGXX)
            return()
        endif()
        set(executable ${CMAKE_CURRENT_BINARY_DIR}/${FUZZ_NAME}_fuzzer)
        set(qt_includes $<TARGET_PROPERTY:Qt6::Core,INTERFACE_INCLUDE_DIRECTORIES>)
        set(library_files)
        foreach(module IN LISTS FUZZ_QT_MODULES)
            list(APPEND qt_includes $<TARGET_PROPERTY:${module},INTERFACE_INCLUDE_DIRECTORIES>)
            list(APPEND library_files $<TARGET_FILE:${module}>)
        endforeach()
        list(APPEND library_files ${FUZZ_SYSTEM_LIBRARIES})
        foreach(library IN LISTS FUZZ_LIBRARIES)
            list(APPEND library_files $<TARGET_FILE:${library}>)
        endforeach()
        add_custom_command(
            OUTPUT ${executable}
            COMMAND ${STATION_CLANGXX} -std=c++20 -g -O1 -fPIC ${options}
                    -DQT_NO_CAST_FROM_ASCII -I${CMAKE_SOURCE_DIR}/src
                    "-I$<JOIN:${qt_includes},;-I>"
                    ${FUZZ_SOURCES} ${library_files} $<TARGET_FILE:Qt6::Core>
                    $<TARGET_FILE:SQLite::SQLite3> -o ${executable}
            DEPENDS ${FUZZ_SOURCES} ${FUZZ_LIBRARIES}
            COMMAND_EXPAND_LISTS
            COMMENT "Building the fuzz target ${FUZZ_NAME} with clang")
        add_custom_target(${FUZZ_NAME} ALL DEPENDS ${executable})
    endif()
    # New inputs go to the build folder; the stored corpus only seeds the run.
    file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/${FUZZ_NAME}_corpus)
    add_test(NAME ${FUZZ_NAME}
             COMMAND ${executable} ${FUZZ_ARGS} ${CMAKE_CURRENT_BINARY_DIR}/${FUZZ_NAME}_corpus
                     ${FUZZ_CORPUS})
    set_tests_properties(${FUZZ_NAME} PROPERTIES LABELS ${FUZZ_LABEL})
endfunction()
