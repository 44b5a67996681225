# The scene's key-table and noise chunk readers.
engine_fuzzer(scene_keys SOURCES ${CMAKE_CURRENT_LIST_DIR}/SceneKeysFuzzer.cpp DEPS engine::scene)
# A whole scene part: scene, sub-scenes and every object record.
engine_fuzzer(scene SOURCES ${CMAKE_CURRENT_LIST_DIR}/SceneFuzzer.cpp DEPS engine::scene)
