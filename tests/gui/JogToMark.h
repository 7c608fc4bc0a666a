// A step of the manual contour cut answered as a user does: the laser is brought onto a mark at
// (x, y) and the step is accepted (or ends with another result).
#pragma once
#include "dialogs/procedures/SimpleContourCut.h"

#include <wx/testing.h>

class JogToMark : public wxExpectModalBase<dlg_simplecontourcut, JogToMark> {
public:
    JogToMark(double x, double y, int result = 1) : x(x), y(y), result(result) {}

protected:
    int OnInvoked(dlg_simplecontourcut* d) const override
    {
        d->SetPosition(x, y);
        return result;
    }

private:
    double x, y;
    int result;
};
