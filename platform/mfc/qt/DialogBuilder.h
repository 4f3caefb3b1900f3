#pragma once
// Lays out the controls of a dialog template on a widget, in pixels from dialog units.
#include <QSize>
#include <functional>

#include "resources/FrameResources.h"

class CWnd;
class QWidget;

namespace plat::mfc {

// Dialog base units of the layer's dialog font: horizontal units are a quarter of baseX pixels,
// vertical units an eighth of baseY.
struct DialogUnits {
    int baseX, baseY;
    int X(int units) const { return (units * baseX + 2) / 4; }
    int Y(int units) const { return (units * baseY + 4) / 8; }
};
DialogUnits DialogUnitsFor(const QWidget& widget);

// Makes the template's controls as children of parent, registers each with owner (GetDlgItem) and
// calls onClick(id) when a button or check box is clicked by the user, and onNotify(id, code) for a
// combo box's selection change made by the user (CBN_SELCHANGE). Returns the template's size in
// pixels.
QSize BuildDialogControls(CWnd& owner, QWidget& parent, const DialogResource& dialog,
                          const std::function<void(unsigned id)>& onClick,
                          const std::function<void(unsigned id, int code)>& onNotify = {});

// A copy of text with its mnemonic marks removed ("&View Ride" -> "View Ride", "&&" -> "&").
QString WithoutMnemonic(const char* text);

}  // namespace plat::mfc
