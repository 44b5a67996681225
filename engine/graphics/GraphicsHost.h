// The application as the renderer sees it: the window calls (made by the
// application's window procedure, engine/app, which also tests use with a
// fake of this), the hooks around device creation and reset, and the few
// states the window procedure and the cursor read.
//
// The application implements it; the renderer finds it through the input
// state it is built from, whose application pointer is an IGraphicsHost*.
// Keeping this interface here lets the renderer sit below the application
// frame.
#pragma once

namespace Engine::Graphics {

class CVideoMode;

class IGraphicsHost
{
public:
    // --- window calls -----------------------------------------------------------
    virtual void OnActivate(bool active) = 0;
    virtual void Pause(bool pause) = 0;
    virtual void OnKeyDown(int key) = 0; // DirectInput codes; -1 for untranslatable keys
    virtual void OnKeyUp(int key) = 0;
    virtual void OnChar(char16_t character) = 0;
    virtual void OnMouseWheel(int delta) = 0;
    virtual void OnMouseButtonDown(int button) = 0; // 0 left, 1 right, 2 middle
    virtual void OnMouseButtonUp(int button) = 0;
    virtual void OnMouseMove(int x, int y) = 0; // logical screen, clamped to it
    virtual void OnMouseLeave() = 0;
    virtual void OnMouseEnter() = 0;
    virtual void RequestFullscreenToggle() = 0;

    // --- device hooks -------------------------------------------------------------
    virtual bool OnGraphicsCreate() = 0;
    virtual void OnGraphicsWindowCreate() = 0;
    virtual void OnGraphicsDestroy() = 0;
    virtual void OnGraphicsRestored() = 0;
    // May change the requested full-screen size before it is fitted.
    virtual void SelectBestVideoMode(CVideoMode& /*mode*/) {}

    // --- states the window procedure and the cursor read -------------------------
    virtual bool IsActive() const = 0;
    virtual bool IsJustPaused() const = 0;
    // Not 0: the system pointer shows over the window (-1 until set).
    virtual int GetShowSystemCursor() const = 0;

protected:
    ~IGraphicsHost() = default;
};

} // namespace Engine::Graphics
