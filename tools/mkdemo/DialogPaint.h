// Painting the dialogs of the tables in Dialogs.h into a sprite sheet.
#pragma once

#include "tools/mkdemo/Canvas.h"
#include "tools/mkdemo/Content.h"
#include "tools/mkdemo/Dialogs.h"

#include <set>
#include <string>
#include <vector>

namespace Demo {

// A dark wood panel (or a light parchment one) filling the canvas, less a
// 10 px shadow margin.
void PaintPanel(CCanvas& canvas, bool titleBand, bool parchment = false);
// A button sprite of four frames, w x h plus an 8 px shadow margin.
void PaintButtonSprite(CSpriteSheet& sheet, const std::string& name, int w, int h, const std::string& label,
                       const SColor& face);
// Each dialog picture and each button picture once (done keeps the names).
void PaintDialogs(CSpriteSheet& sheet, const std::vector<SDialogSpec>& dialogs, std::set<std::string>& done);

} // namespace Demo
