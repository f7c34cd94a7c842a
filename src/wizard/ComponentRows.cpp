// The rows of the component page and the disk space they need.
#include "wizard/MainDlg.h"

#include "framework/Graphics.h"
#include "install/ResConst.h"
#include "utils/Sizes.h"

#include <optional>

void TMainDlgForm::FillComponentRows() {
    for (int i = 0; i < kComponentCount; ++i) {
        int row = SelCompLstBx->Add(ComponentNames[i]);
        FRowComponents.push_back(static_cast<uint8_t>(i));
        FRowSizes.push_back(0);
        SelCompLstBx->SetState(row, FInstallation.Components() & ComponentBit(i) ? cbChecked
                                                                                 : cbUnchecked);
    }
    SelCompLstBx->SetItemIndex(1);
    // The program itself is always installed.
    SelCompLstBx->SetState(0, cbGrayed);
}

void TMainDlgForm::SizeComponentRows() {
    for (size_t row = 0; row < FRowSizes.size(); ++row)
        FRowSizes[row] = FInstallation.ComponentSize(FRowComponents[row]);
    SelCompLstBx->Invalidate();
}

void TMainDlgForm::UpdateDiskSpace() {
    int64_t required = 0;
    for (size_t row = 0; row < FRowSizes.size(); ++row)
        if (SelCompLstBx->State(static_cast<int>(row)) != cbUnchecked)
            required += FRowSizes[row];
    SelCompDiskSpaceReqLbl2->SetCaption(FormatSize(required));
    // A drive that does not answer (a share out of reach) offers nothing.
    std::optional<int64_t> available = FInstallation.AvailableSpace();
    SelCompDiskSpaceAvailLbl2->SetCaption(available ? FormatSize(*available) : "-");
    NextBtn->SetEnabled(available && *available >= required);
}

void TMainDlgForm::SelCompLstBxClickCheck(TControl&) {
    // The user cannot leave out the program itself.
    if (SelCompLstBx->State(0) != cbGrayed) {
        SelCompLstBx->SetState(0, cbGrayed);
        return;
    }
    UpdateDiskSpace();
}

void TMainDlgForm::SelCompLstBxDrawItem(TControl&, int index, const RECT& rect, UINT, HDC dc) {
    FillBackground(dc, rect);
    int saved = SaveDC(dc);
    SetBkMode(dc, TRANSPARENT);
    if (FRowComponents.at(static_cast<size_t>(index)) == 0)
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    // Name left, size right, each 2 pixels from its edge and centred vertically.
    const int height = rect.bottom - rect.top;
    std::string name = SelCompLstBx->Item(index);
    SIZE extent;
    GetTextExtentPoint32A(dc, name.c_str(), static_cast<int>(name.size()), &extent);
    TextOutA(dc, rect.left + 2, rect.top + (height - extent.cy) / 2, name.c_str(),
             static_cast<int>(name.size()));
    std::string size = FormatSize(FRowSizes.at(static_cast<size_t>(index)));
    GetTextExtentPoint32A(dc, size.c_str(), static_cast<int>(size.size()), &extent);
    TextOutA(dc, rect.right - extent.cx - 2, rect.top + (height - extent.cy) / 2, size.c_str(),
             static_cast<int>(size.size()));
    RestoreDC(dc, saved);
}
