// The container control: the first object of a place-document layer. It
// gives the focus to its first shown tabstop child as the children are
// created, moves it with Tab, Shift+Tab
// and the arrow keys, presses its default button on Enter and draws its
// place object as its background.
#pragma once

#include "engine/controls/BaseControl.h"

namespace Engine::Controls {

class CDialog : public CBaseControl
{
public:
    void Draw(CDrawContext& context) override;
    bool OnMessage(CControlMessage& message) override;
    // Called once by the builder after all children exist.
    virtual void OnInitDialog() {}

private:
    bool OnTab(bool backwards);
    bool OnEnter(CControlMessage& message);
    bool OnArrow(int32_t key);
};

} // namespace Engine::Controls
