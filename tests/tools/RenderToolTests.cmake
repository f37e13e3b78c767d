# End-to-end tests of halcyra-render: a Python script (standard library only) writes small
# audio files, runs the tool and checks what it writes, prints and refuses.
find_package(Python3 COMPONENTS Interpreter REQUIRED)

set(HALCYRA_RENDER_TEST_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/render_tool_test.py")
foreach(group Help RoundTrip Latency Automate Meters Sidechain State Info Bench Errors Snapshot)
    add_test(NAME halcyra-render.${group}
        COMMAND "${Python3_EXECUTABLE}" "${HALCYRA_RENDER_TEST_SCRIPT}" "$<TARGET_FILE:halcyra-render>" ${group})
    set_tests_properties(halcyra-render.${group} PROPERTIES TIMEOUT 300)
endforeach()
