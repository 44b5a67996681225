# The scene's key-table and noise chunk readers.
engine_fuzzer(scene_keys SOURCES ${CMAKE_CURRENT_LIST_DIR}/SceneKeysFuzzer.cpp DEPS engine::scene)
# A whole scene part: scene, sub-scenes and every object record.
engine_fuzzer(scene SOURCES ${CMAKE_CURRENT_LIST_DIR}/SceneFuzzer.cpp DEPS engine::scene)

# Writes the scene seeds (run by hand: make_scene_seeds fuzz/corpus/scene).
if(NOT ENGINE_FUZZ)
  add_executable(make_scene_seeds EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/MakeSceneSeeds.cpp)
  target_link_libraries(make_scene_seeds PRIVATE engine::scene)
  engine_sanitizer_defaults(make_scene_seeds)
endif()
