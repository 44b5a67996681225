# The renderer interface: the base shared by every back end (window and
# message pump, video modes, render-state cache, device objects, buffers in
# memory for back ends without a device), and the renderer without a device.
# CRect and CPoint of engine/reflection are used from their headers only.
target_sources(engine_graphics PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/BufferedSpritesContainer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DeviceObject.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DirtyRects.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Graphics.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Graphics_modes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Graphics_Null.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Graphics_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MemoryBuffers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PresentPlan.cpp
)
target_link_libraries(engine_graphics PUBLIC engine::input engine::platform)
