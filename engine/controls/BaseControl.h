// The base of every window-like control: a counted object in a tree under
// the desktop, with a window rectangle in its parent's client coordinates,
// a client area inside its frame, text in UTF-8 and UTF-16, a style word, an
// id, an optional font and fifteen lists of event handlers. Every message
// reaches it through OnMessage, which calls the fine-grained handlers below.
#pragma once

#include "engine/controls/ControlEvent.h"
#include "engine/controls/ControlMessage.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Referenced.h"
#include "engine/core/String.h"
#include "engine/reflection/Point.h"
#include "engine/reflection/Rect.h"

#include <cstdint>
#include <vector>

namespace Engine::Graphics {
class CFont;
class IGraphicsHost;
namespace PlaceFile {
class CPlaceObject;
}
} // namespace Engine::Graphics

namespace Engine::Controls {

class CControlsManager;
class CDrawContext;

// Style bits; the low 16 bits are the widgets' own.
constexpr uint32_t CS_CHILD = 0x40000000;
constexpr uint32_t CS_VISIBLE = 0x20000000;
constexpr uint32_t CS_CHECKED = 0x10000000;
constexpr uint32_t CS_TABSTOP = 0x08000000;
constexpr uint32_t CS_GROUP = 0x04000000;
constexpr uint32_t CS_DISABLED = 0x02000000;
constexpr uint32_t CS_HITCHILDRENOUTSIDE =
    0x01000000; // hit-testing descends into this child even outside its rectangle
constexpr uint32_t CS_BORDER = 0x00800000;
constexpr uint32_t CS_CLIENTEDGE = 0x00400000;
constexpr uint32_t CS_CAPTION = 0x00200000;
constexpr uint32_t CS_CAPTIONBUTTONS = 0x00100000;
constexpr uint32_t CS_DLGFRAME = 0x00080000;
constexpr uint32_t CS_THICKFRAME = 0x00040000;
constexpr uint32_t CS_INPUTLOCKED = 0x00020000;
constexpr uint32_t CS_MOUSETRANSPARENT = 0x00010000; // never hit itself; its children can be

enum EControlEventList : int
{
    EVENT_SETCURSOR = 0,
    EVENT_LBUTTONDOWN = 1,
    EVENT_RBUTTONDOWN,
    EVENT_MBUTTONDOWN,
    EVENT_LBUTTONUP,
    EVENT_RBUTTONUP,
    EVENT_MBUTTONUP,
    EVENT_NCLBUTTONDOWN,
    EVENT_NCRBUTTONDOWN,
    EVENT_NCMBUTTONDOWN,
    EVENT_NCLBUTTONUP,
    EVENT_NCRBUTTONUP,
    EVENT_NCMBUTTONUP,
    EVENT_MOUSEMOVE,
    EVENT_NCMOUSEMOVE,
    EVENT_LIST_COUNT
};

// Dialog codes answered by GetDialogCode.
enum EDialogCode : int32_t
{
    DLGC_DEFPUSHBUTTON = 0x0010,
    DLGC_UNDEFPUSHBUTTON = 0x0020,
    DLGC_RADIOBUTTON = 0x0040,
    DLGC_BUTTON = 0x2000,
};

class CBaseControl : public CReferenced
{
public:
    using CPoint = Geometry::CPoint;
    using CRect = Geometry::CRect;

    CBaseControl();
    ~CBaseControl() override;
    CBaseControl(const CBaseControl&) = delete;
    CBaseControl& operator=(const CBaseControl&) = delete;

    // --- overridable, in the fixed order every widget and dialog follows ---------
    virtual void OnPreCreate() {}
    // Style bits from the place object the control was made from.
    virtual void ReadPlaceProperties();
    virtual bool OnCreate() { return false; }
    virtual bool OnDestroy() { return false; }
    virtual bool OnChildCreated(ref_ptr<CBaseControl> /*child*/) { return false; }
    virtual bool OnCopy() { return false; }
    virtual bool OnPaste() { return false; }
    virtual bool OnCut() { return false; }
    virtual bool OnTextChanged() { return false; }
    virtual bool OnCommand(int32_t /*commandId*/, int32_t /*parameter*/) { return false; }
    virtual bool OnMouseEnter() { return false; }
    virtual bool OnMouseLeave() { return false; }
    // Fires event list 0; the button and the edit set their cursor shape here.
    virtual bool OnSetCursor();
    virtual bool OnCaptureGained(ref_ptr<CBaseControl> /*control*/) { return false; }
    virtual bool OnCaptureCancelled() { return false; }
    virtual bool OnCaptureReleased() { return false; }
    // The mouse handlers fire their event lists.
    virtual bool OnLButtonDown(CPoint point, int32_t flags, int32_t hit);
    virtual bool OnRButtonDown(CPoint point, int32_t flags, int32_t hit);
    virtual bool OnMButtonDown(CPoint point, int32_t flags, int32_t hit);
    virtual bool OnLButtonUp(CPoint point, int32_t flags, int32_t hit);
    virtual bool OnRButtonUp(CPoint point, int32_t flags, int32_t hit);
    virtual bool OnMButtonUp(CPoint point, int32_t flags, int32_t hit);
    virtual bool OnNcLButtonDown(CPoint point, int32_t flags, int32_t hit);
    virtual bool OnNcRButtonDown(CPoint point, int32_t flags, int32_t hit);
    virtual bool OnNcMButtonDown(CPoint point, int32_t flags, int32_t hit);
    virtual bool OnNcLButtonUp(CPoint point, int32_t flags, int32_t hit);
    virtual bool OnNcRButtonUp(CPoint point, int32_t flags, int32_t hit);
    virtual bool OnNcMButtonUp(CPoint point, int32_t flags, int32_t hit);
    virtual bool OnMouseMove(CPoint point, int32_t flags, int32_t hit);
    virtual bool OnNcMouseMove(CPoint point, int32_t flags, int32_t hit);
    virtual bool OnKeyDown(int32_t /*key*/, int32_t /*flags*/) { return false; }
    virtual bool OnKeyUp(int32_t /*key*/, int32_t /*flags*/) { return false; }
    virtual bool OnChar(int32_t /*character*/, int32_t /*flags*/) { return false; }
    // EDialogCode bits for dialog navigation.
    virtual int32_t GetDialogCode() { return 0; }
    virtual void Create(CControlsManager* manager, CBaseControl* parent, int32_t x, int32_t y, int32_t width,
                        int32_t height, const char* text, uint32_t style, int32_t id);
    // The rectangle is the place object's in pixels, relative to the origin
    // object's top-left when one is given. The place object's properties are
    // read before the creation messages go out.
    virtual void CreateFromPlace(CControlsManager* manager, CBaseControl* parent,
                                 Graphics::PlaceFile::CPlaceObject* place,
                                 Graphics::PlaceFile::CPlaceObject* originPlace, const char* text, uint32_t style,
                                 int32_t id);
    virtual void Update(double /*time*/, double /*step*/) {}
    // Draws the children (the tree drawing) when the control is visible.
    virtual void Draw(CDrawContext& context);
    // The frame the style bits describe, in window coordinates.
    virtual void DrawNonClient(CDrawContext& context);
    // EHitTest code of a point in window coordinates.
    virtual int32_t HitTestNonClient(int32_t x, int32_t y);
    // Grows a client rectangle by the frame to the window rectangle.
    virtual void AdjustClientRect(CRect& rect);
    virtual void GetMinMaxInfo(CPoint& /*minimum*/, CPoint& /*maximum*/) {}
    virtual void OnSize(int32_t /*width*/, int32_t /*height*/) {}
    virtual void OnEnterSizeMove(int32_t /*width*/, int32_t /*height*/) {}
    virtual void OnSizing(CPoint& /*size*/) {}
    virtual void OnExitSizeMove(int32_t /*width*/, int32_t /*height*/) {}
    virtual bool OnMessage(CControlMessage& message);

    // --- tree -------------------------------------------------------------------
    ref_ptr<CBaseControl> GetParent() const { return m_parent; }
    int GetChildCount() const { return int(m_children.size()); }
    ref_ptr<CBaseControl> GetChild(int index) const { return m_children[size_t(index)]; }
    int CountTopLevelChildren() const;
    CBaseControl* FindChildByID(int32_t id) const;
    // Throws when no direct child has the id.
    CBaseControl* GetChildByID(int32_t id) const;
    void AddChild(CBaseControl* child);
    void RemoveChild(CBaseControl* child);
    // True for null or dead, for this control and for any of its ancestors.
    bool IsInside(const CBaseControl* other) const;
    // The member of the control's group that is the control gets the
    // checked bit, every other member loses it.
    void CheckRadioButton(CBaseControl* control);
    // A group runs from a child with the group bit up to the child before
    // the next one; null when the control is not a child.
    CBaseControl* GetGroupStart(CBaseControl* control) const;
    CBaseControl* GetGroupEnd(CBaseControl* control) const;
    int IndexOfChild(const CBaseControl* child) const;
    // The child after (before) the given one in child order; the first
    // (last) without one; past the end the first (last) when wrapping, else
    // null; null when the given child is not a child.
    CBaseControl* GetNextChild(CBaseControl* after, bool wrap) const;
    CBaseControl* GetPrevChild(CBaseControl* before, bool wrap) const;
    // The next (previous) child with the tabstop bit; a walk that wraps back
    // to where it started answers that child.
    CBaseControl* GetNextTabItem(CBaseControl* after, bool wrap) const;
    CBaseControl* GetPrevTabItem(CBaseControl* before, bool wrap) const;
    // The first tab item that answers the default push button code.
    CBaseControl* GetDefaultButton() const;
    bool HasVisibleChild() const;

    // --- geometry ---------------------------------------------------------------
    const CRect& GetWindowRect() const { return m_windowRect; }
    const CRect& GetClientRect() const { return m_clientRect; }
    const CPoint& GetClientOrigin() const { return m_clientOrigin; }
    void MoveWindow(const CRect& rect);
    // The window rectangle shrunk by the frame (in the window's own place).
    CRect CalcClientRect(const CRect& windowRect);
    CRect GetScreenRect() const;
    // The deepest visible control at a screen point.
    CBaseControl* ChildFromPoint(int32_t x, int32_t y);

    // --- style ------------------------------------------------------------------
    uint32_t GetStyle() const { return m_style; }
    uint32_t SetStyleBits(uint32_t mask, uint32_t value);
    void Show() { SetStyleBits(CS_VISIBLE, CS_VISIBLE); }
    void Hide() { SetStyleBits(CS_VISIBLE, 0); }
    bool IsVisible(bool withAncestors) const;
    void SetCheck(bool checked) { SetStyleBits(CS_CHECKED, checked ? CS_CHECKED : 0); }
    bool IsChecked() const { return (m_style & CS_CHECKED) != 0; }
    bool IsDisabled() const { return (m_style & CS_DISABLED) != 0; }
    void LockInput() { SetStyleBits(CS_INPUTLOCKED, CS_INPUTLOCKED); }
    void UnlockInput() { SetStyleBits(CS_INPUTLOCKED, 0); }
    bool IsInputLocked() const;
    void SetNoClip(bool noClip) { m_noClip = noClip; }
    bool IsNoClip() const { return m_noClip; }

    // --- text and font ----------------------------------------------------------
    void SetText(const char* text);
    void SetTextW(const char16_t* text);
    const CString& GetTextUTF8();
    const CWString& GetTextW();
    Graphics::CFont* GetFont() const;
    void SetFont(Graphics::CFont* font, bool recursive);

    // --- identity and state -----------------------------------------------------
    int32_t GetID() const { return m_id; }
    void SetID(int32_t id) { m_id = id; }
    CControlsManager* GetManager() const { return m_manager; }
    Graphics::IGraphicsHost* GetApplication() const;
    Graphics::PlaceFile::CPlaceObject* GetPlaceObject() const { return m_placeObject; }
    const CPoint& GetPlaceOffset() const { return m_placeOffset; }
    // Where the place object is drawn: the offset the window moves gave it.
    CPoint GetPlacePosition() const { return m_placeOffset; }
    bool HasFocus() const;
    bool IsHovered() const;
    bool SetFocus();
    // A part of a bigger control (a slider's arrow, a list's scroll bar)
    // passes the keyboard focus it is given on to its parent.
    void SetFocusToParent(bool toParent) { m_focusToParent = toParent; }
    bool IsFocusToParent() const { return m_focusToParent; }
    // Where the focus goes back to when the control closes with the focus
    // inside (a dialog that took it on opening); its parent without one,
    // or when that control left the tree or is hidden.
    void SetFocusReturn(CBaseControl* control) { m_focusReturn = control; }
    CBaseControl* GetFocusReturn() const { return m_focusReturn.Get(); }
    const CRect& GetCaretRect() const { return m_caretRect; }
    void SetCaretRect(const CRect& rect) { m_caretRect = rect; }
    int32_t GetPressedCaptionButton() const { return m_pressedCaptionButton; }
    int32_t GetDragRedirect() const { return m_dragRedirect; }
    CControlEvent& GetEvent(int list) { return m_events[list]; }
    // Turns a render switch on through the manager's drawing context.
    void EnableGraphicsFeature(int feature);

    // Sets the redraw flag and clears hidden-from-drawing on the control
    // and, while visible, on its subtree.
    void MarkForRedraw(bool redraw);
    bool IsHiddenFromDrawing() const { return m_hiddenFromDrawing; }
    void SetHiddenFromDrawing(bool hidden) { m_hiddenFromDrawing = hidden; }
    bool NeedsRedraw() const { return m_redraw; }
    void SetRedraw(bool redraw) { m_redraw = redraw; }

    // Update on this control, then on every child in order, hidden ones too.
    void UpdateTree(double time, double step);
    // Destroys the control; when the focus was inside it, the focus goes
    // back where SetFocusReturn says, else to its parent.
    void Close();

protected:
    // A style bit and the name of the place object's bool that sets it.
    struct SPlaceStyleBit
    {
        const char* name;
        uint32_t bit;
    };
    // Sets or clears each bit whose bool the place object gives; bits it
    // does not name keep their value.
    template <size_t N> void ReadPlaceStyleBits(const SPlaceStyleBit (&bits)[N]) { ReadPlaceStyleBits(bits, N); }
    void ReadPlaceStyleBits(const SPlaceStyleBit* bits, size_t count);
    // Messages 10 and 12; the tail of Create, for derived Create overrides.
    void FinishCreate();
    // Fires an event list with a mouse parameter record.
    bool FireMouse(int list, const CPoint& point, int32_t flags, int32_t hit);

private:
    friend class CControlsManager;

    void Destroy(bool& focusInside);
    bool OnDragMessage(CControlMessage& message);
    void StartDrag(const CControlMessage& message);
    bool GeneralRule(CControlMessage& message);
    // The tree drawing of the children, also for a control that is not
    // redrawn itself in this pass.
    void DrawChildren(CDrawContext& context);
    // The frame's extent inside the window rectangle, without the caption.
    CRect GetFrameInner() const;
    int32_t GetCaptionHeight() const;
    // The three caption-button rectangles on the inner frame rectangle.
    void GetCaptionButtonRects(const CRect& inner, CRect rects[3]);

    bool m_hiddenFromDrawing = false;
    bool m_redraw = false;
    CPoint m_placeOffset;
    ref_ptr<CBaseControl> m_parent;
    std::vector<ref_ptr<CBaseControl>> m_children; // first = bottom of the z-order
    CRect m_windowRect;
    CRect m_clientRect;
    CPoint m_clientOrigin;
    CString m_text;
    CWString m_textW;
    uint32_t m_style = 0;
    int32_t m_id = 0;
    ref_ptr<Graphics::CFont> m_font;
    CRect m_caretRect;
    int32_t m_pressedCaptionButton = 0;
    int32_t m_dragRedirect = 0;
    bool m_noClip = false;
    bool m_focusToParent = false;
    bool m_destroyed = false; // closed, and not made again since
    bool m_placeCreating = false; // CreateFromPlace sends the creation messages itself
    weak_ref_ptr<CBaseControl> m_focusReturn;
    Graphics::PlaceFile::CPlaceObject* m_placeObject = nullptr;
    CControlsManager* m_manager = nullptr;
    CControlEvent m_events[EVENT_LIST_COUNT];
};

// The root of the control tree: answers every message itself, so messages
// that climb the tree stop here; the set-cursor query resets the shape.
class CDesktop : public CBaseControl
{
public:
    bool OnMessage(CControlMessage& message) override;

    // What the screen shows around its dialogs. A click on an idle
    // background (a menu's picture; as often as not the click that brings
    // the window back) leaves the keys with the control that has them, where
    // they act. A click on a surface in play (a level's board while the
    // player moves on it) is the player acting there: the desktop takes the
    // keys, as a clicked control would, and no control keeps pressing on
    // Enter. Idle unless the screen says otherwise.
    void SetInPlay(bool inPlay) { m_inPlay = inPlay; }

private:
    bool m_inPlay = false;
};

} // namespace Engine::Controls
