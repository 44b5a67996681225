// The controls' classes in the reflection registry, in their fixed order,
// each with its base, its default style and, when it can be made by name,
// its constructor.
#include "engine/controls/Button.h"
#include "engine/controls/ComboBox.h"
#include "engine/controls/ControlsDrawing.h"
#include "engine/controls/DefaultStyleAttribute.h"
#include "engine/controls/Dialog.h"
#include "engine/controls/Edit.h"
#include "engine/controls/List.h"
#include "engine/controls/Menu.h"
#include "engine/controls/ProgressBar.h"
#include "engine/controls/Slider.h"
#include "engine/controls/Static.h"
#include "engine/reflection/Reflector.h"

namespace Engine::Controls {

namespace {

using Reflection::Reflect;

// The names are string literals which the compiler does not tie to the template arguments, so a
// renamed class needs both changed. Statements run from top to bottom, which puts a base ahead of
// the classes that name it: CBaseControl first, CEditBase before CEdit.
void RegisterControls()
{
    Reflection::ReflectEnum<CControlsDrawing::CFrameControlDrawingFlags>(
        "Engine::Controls::CControlsDrawing::CFrameControlDrawingFlags")
        .AddEnumValue("Engine::Controls::CControlsDrawing::C_DFCS_CAPTIONCLOSE", 0);
    Reflect<CBaseControl>("Engine::Controls::CBaseControl").WithRefPtr();
    // The explicit 0 differs from leaving the attribute out: a class derived from CDialog without
    // a style of its own ends its look-up here, with 0, and does not go on to CBaseControl.
    Reflect<CDialog>("Engine::Controls::CDialog")
        .WithRefPtr()
        .Attribute(new CDefaultStyleAttribute(0x00000000))
        .Base<CBaseControl>()
        .Ctor<>();
    // Neither this class nor CBaseControl carries a style, so a look-up that starts here finds
    // none; CEdit has to bring its own.
    Reflect<CEditBase>("Engine::Controls::CEditBase").WithRefPtr().Base<CBaseControl>();
    Reflect<CEdit>("Engine::Controls::CEdit")
        .WithRefPtr()
        .Attribute(new CDefaultStyleAttribute(0x68000000))
        .Base<CEditBase>()
        .Ctor<>();
    Reflect<CList>("Engine::Controls::CList")
        .WithRefPtr()
        .Attribute(new CDefaultStyleAttribute(0x68000000))
        .Base<CBaseControl>()
        .Ctor<>();
    Reflect<CComboBox>("Engine::Controls::CComboBox")
        .WithRefPtr()
        .Attribute(new CDefaultStyleAttribute(0x68000000))
        .Base<CBaseControl>()
        .Ctor<>();
    Reflect<CMenu>("Engine::Controls::CMenu")
        .WithRefPtr()
        .Attribute(new CDefaultStyleAttribute(0x68000000))
        .Base<CBaseControl>()
        .Ctor<>();
    Reflect<CStatic>("Engine::Controls::CStatic")
        .WithRefPtr()
        .Attribute(new CDefaultStyleAttribute(0x60000000))
        .Base<CBaseControl>()
        .Ctor<>();
    Reflect<CSlider>("Engine::Controls::CSlider")
        .WithRefPtr()
        .Attribute(new CDefaultStyleAttribute(0x68000000))
        .Base<CBaseControl>()
        .Ctor<>();
    Reflect<CProgressBar>("Engine::Controls::CProgressBar")
        .WithRefPtr()
        .Attribute(new CDefaultStyleAttribute(0x60000000))
        .Base<CBaseControl>()
        .Ctor<>();
    // The same bits as the 0x68000000 controls plus 0x00000008, which no other class here sets.
    Reflect<CButton>("Engine::Controls::CButton")
        .WithRefPtr()
        .Attribute(new CDefaultStyleAttribute(0x68000008))
        .Base<CBaseControl>()
        .Ctor<>();
    Reflect<CScreenFadeControl>("Engine::Controls::CScreenFadeControl")
        .WithRefPtr()
        .Attribute(new CDefaultStyleAttribute(0x21000000))
        .Base<CBaseControl>()
        .Ctor<>();
    Reflect<CDesktop>("Engine::Controls::CDesktop")
        .WithRefPtr()
        .Attribute(new CDefaultStyleAttribute(0x00000000))
        .Base<CBaseControl>()
        .Ctor<>();
}

// The comma operator drops the void result and yields true, so initialising this constant is what
// runs the registration, once, during static initialisation. Initialisers in other source files
// have no guaranteed order against it and cannot count on the classes being registered yet.
const bool s_registered = (RegisterControls(), true);

} // namespace

} // namespace Engine::Controls
