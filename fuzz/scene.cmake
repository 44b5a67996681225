# The scene's key-table and noise chunk readers.
engine_fuzzer(scene_keys SOURCES ${CMAKE_CURRENT_LIST_DIR}/SceneKeysFuzzer.cpp DEPS engine::scene)
