/*
 * Provides the destination page's drive box and folder list. TDriveComboBox lists the lettered
 * drives from c to z except CD-ROM drives, each with its label or network name and a picture
 * cached in the item's data. Choosing a drive calls the linked TDirectoryListBox's SwitchDrive.
 * The list shows the drive root, each ancestor, the current folder and its visible sub-folders,
 * and clicking a row makes that row's folder current through SetFolder. Each control holds a
 * pointer to the other, and SetDirList and both destructors keep the two pointers matching.
 */
#include "wizard/FileCtrl.h"

#include "framework/Form.h"
#include "framework/SystemLibrary.h"
#include "install/ResConst.h"
#include "utils/Handles.h"
#include "utils/InstUtils.h"

#include <shlobj.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Volume queries of a drive without a medium fail instead of asking the user for one.
class TCriticalErrorsOff {
public:
    // SetErrorMode returns the previous mode, which the destructor puts back.
    TCriticalErrorsOff() : FOld(SetErrorMode(SEM_FAILCRITICALERRORS)) {}
    TCriticalErrorsOff(const TCriticalErrorsOff&) = delete;
    TCriticalErrorsOff& operator=(const TCriticalErrorsOff&) = delete;
    ~TCriticalErrorsOff() { SetErrorMode(FOld); }

private:
    UINT FOld;
};

// Sets a flag while it lives.
class TFlagSet {
public:
    // The destructor sets the flag to false, not back to its earlier value.
    explicit TFlagSet(bool& flag) : FFlag(flag) { FFlag = true; }
    TFlagSet(const TFlagSet&) = delete;
    TFlagSet& operator=(const TFlagSet&) = delete;
    ~TFlagSet() { FFlag = false; }

private:
    bool& FFlag;
};

// A list box that does not repaint until the object goes.
class TRedrawSuspended {
public:
    explicit TRedrawSuspended(HWND window) : FWindow(window) {
        // With drawing off, the many inserts of a refill paint nothing; the destructor turns
        // drawing back on and invalidates the whole window so that it is painted once.
        SendMessageA(FWindow, WM_SETREDRAW, FALSE, 0);
    }
    TRedrawSuspended(const TRedrawSuspended&) = delete;
    TRedrawSuspended& operator=(const TRedrawSuspended&) = delete;
    ~TRedrawSuspended() {
        SendMessageA(FWindow, WM_SETREDRAW, TRUE, 0);
        InvalidateRect(FWindow, nullptr, TRUE);
    }

private:
    HWND FWindow;
};

char LowerAscii(char c) {
    // Only ASCII letters change: 'Q' becomes 'q', and any byte outside 'A' to 'Z' is returned as
    // it is.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

bool SameLetter(char a, char b) {
    return LowerAscii(a) == LowerAscii(b);
}

bool IsAsciiLetter(char c) {
    return LowerAscii(c) >= 'a' && LowerAscii(c) <= 'z';
}

// True for a path that starts with a drive letter, a colon and a backslash.
bool StartsAtDriveRoot(const std::string& path) {
    // "c:\folder" passes; a share path beginning with two backslashes does not.
    return path.size() >= 3 && IsAsciiLetter(path[0]) && path[1] == ':' && path[2] == '\\';
}

// The label or remote name as a drive of this letter shows it.
std::string ShownForLetter(const std::string& name, char letter) {
    // FillDriveList builds its letters from 'a', so its labels and remote names come out through
    // FileNameLower.
    return letter >= 'a' ? FileNameLower(name) : FileNameUpper(name);
}

// A sub-folder's name and the key that places it.
struct TSortedName {
    std::string Key;
    std::string Name;
};

// The visible sub-folders of folder in the logs' order of lines (locale-aware, case ignored,
// punctuation sorted as symbols), equal names in the order the system lists them. Hidden and
// system folders are left out, as the system's own folder views do.
std::vector<TSortedName> SubFolders(const std::string& folder) {
    std::vector<TSortedName> names;
    WIN32_FIND_DATAA found;
    TFindHandle find(FindFirstFileA(JoinPath(folder, "*.*").c_str(), &found));
    // A folder that cannot be listed yields no sub-folders.
    if (!find.Valid())
        return names;
    constexpr DWORD kLeftOut = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    do {
        std::string name = found.cFileName;
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
            found.dwFileAttributes & kLeftOut || name == "." || name == "..")
            continue;
        // One key per name: comparing the keys asks the system nothing more.
        TSortedName entry = {LogLineSortKey(name), std::move(name)};
        // upper_bound puts a new name after every name with an equal key, which keeps the system's
        // order among equal keys.
        auto place = std::upper_bound(
            names.begin(), names.end(), entry,
            [](const TSortedName& a, const TSortedName& b) { return a.Key < b.Key; });
        names.insert(place, std::move(entry));
    } while (FindNextFileA(find.Get(), &found));
    return names;
}

} // namespace

// --- Functions of the unit

std::string FileNameCaseDbcs(const std::string& text, bool upper, UINT codePage) {
    std::string out = text;
    for (size_t i = 0; i < out.size(); ++i) {
        char& c = out[i];
        // After a lead byte the loop also steps over its trail byte, so a trail byte that happens
        // to lie in the ASCII letter range is never changed. Only ASCII letters change case; a
        // lead byte that is the last byte ends the loop.
        if (IsDBCSLeadByteEx(codePage, static_cast<BYTE>(c)))
            ++i; // the trail byte stays as it is
        else if (upper && c >= 'a' && c <= 'z')
            c = static_cast<char>(c - ('a' - 'A'));
        else if (!upper)
            c = LowerAscii(c);
    }
    return out;
}

namespace {

std::string FileNameCase(const std::string& text, bool upper) {
    // On double-byte systems the byte-wise ASCII conversion is used; otherwise the system's
    // locale-aware conversion changes the whole buffer in place.
    if (GetSystemMetrics(SM_DBCSENABLED))
        return FileNameCaseDbcs(text, upper, CP_ACP);
    std::string out = text;
    (upper ? CharUpperBuffA : CharLowerBuffA)(out.data(), static_cast<DWORD>(out.size()));
    return out;
}

} // namespace

std::string FileNameUpper(const std::string& text) {
    return FileNameCase(text, true);
}

std::string FileNameLower(const std::string& text) {
    return FileNameCase(text, false);
}

std::string DriveLabel(char letter) {
    // The zeroed buffer and strnlen bound the label even when the system leaves it unterminated.
    char label[MAX_PATH + 1] = {};
    std::string root = std::string(1, letter) + ":\\";
    {
        TCriticalErrorsOff quiet;
        // The inner block restores the error mode before formatting. A drive without a medium, or
        // any other failure, gives an empty description.
        if (!GetVolumeInformationA(root.c_str(), label, sizeof label, nullptr, nullptr, nullptr,
                                   nullptr, 0))
            return "";
    }
    std::string name(label, strnlen(label, sizeof label));
    // A drive without a label also shows nothing; otherwise the label is shown in square brackets.
    return name.empty() ? "" : "[" + ShownForLetter(name, letter) + "]";
}

std::string NetworkName(char letter) {
    using TWNetGetConnectionA = DWORD(WINAPI*)(LPCSTR, LPSTR, LPDWORD);
    // The entry point is looked up once, on the first call. It is null when the library or the
    // function is missing, and the drive's label is then used instead.
    static const auto getConnection =
        ProcAddress<TWNetGetConnectionA>(LoadSystemLibrary("mpr.dll"), "WNetGetConnectionA");
    char remote[MAX_PATH + 1] = {};
    DWORD length = sizeof remote;
    // Clearing bit 0x20 turns an ASCII lower-case letter into upper case: 'c' (0x63) becomes 'C'
    // (0x43), giving "C:".
    std::string local = std::string(1, static_cast<char>(letter & ~0x20)) + ":";
    if (!getConnection || getConnection(local.c_str(), remote, &length) != NO_ERROR)
        return DriveLabel(letter);
    return ShownForLetter(std::string(remote, strnlen(remote, sizeof remote)), letter);
}

int FontTextHeight(HFONT font) {
    TWindowDC screen;
    TSelectObject select(screen, font);
    TEXTMETRICA metrics;
    // The height of the font's characters as drawn on the screen, used to size the items of both
    // controls.
    GetTextMetricsA(screen, &metrics);
    return metrics.tmHeight;
}

int FolderDepth(const std::string& path) {
    // A trailing backslash is not counted, and a DBCS trail byte is never taken for one. Example:
    // "c:\a\b\" gives 2 and "c:\" gives 0, which are the row numbers of those folders in
    // FillFolderList.
    size_t end = path.size();
    if (end > 0 && path[end - 1] == '\\')
        --end;
    int depth = 0;
    for (size_t i = 0; i < end; ++i) {
        if (IsDBCSLeadByte(static_cast<BYTE>(path[i])))
            ++i;
        else if (path[i] == '\\')
            ++depth;
    }
    return depth;
}

// --- TDriveComboBox

TDriveComboBox::~TDriveComboBox() {
    // Clears the list's pointer back to this box before the box goes.
    SetDirList(nullptr);
}

void TDriveComboBox::SetProperty(const TFormProperty& p, THandlerResolver& handlers) {
    // Only the name is kept here; Loaded turns it into a control once the form has created every
    // control.
    if (p.Name == "DirList")
        FDirListName = p.AsWord();
    else
        TComboBox::SetProperty(p, handlers);
}

void TDriveComboBox::Loaded(const TForm& form) {
    if (!FDirListName.empty())
        SetDirList(form.Find<TDirectoryListBox>(FDirListName));
}

void TDriveComboBox::SetDirList(TDirectoryListBox* list) {
    // A list that was linked before loses its pointer back to this box.
    if (FDirList)
        FDirList->FDriveBox = nullptr;
    FDirList = list;
    if (!list)
        return;
    // A folder list follows one drive box.
    if (list->FDriveBox && list->FDriveBox != this)
        list->FDriveBox->FDirList = nullptr;
    list->FDriveBox = this;
}

DWORD TDriveComboBox::Style() const {
    return TComboBox::Style() | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS;
}

void TDriveComboBox::AfterCreate(const TLayout& layout) {
    // Items are as tall as the font's text plus 4 pixels, or as the fixed-drive picture when that
    // is taller.
    int height = std::max(FontTextHeight(Font()) + 4, FFixedImage.Height());
    // The closed box (-1) and the items of the dropped list (0).
    SendMessageA(Handle(), CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), height);
    SendMessageA(Handle(), CB_SETITEMHEIGHT, 0, height);
    TComboBox::AfterCreate(layout);
    FillDriveList();
    // Selects the drive held before the list existed; it is also passed to the linked list.
    SelectDrive(FCurrentDrive);
}

void TDriveComboBox::FillDriveList() {
    Clear();
    FDriveMask = GetLogicalDrives();
    // Bit 0 of the mask is drive A, so starting at bit 2 leaves out A and B.
    for (int bit = 2; bit < 26; ++bit) {
        if (!(FDriveMask & (1u << bit)))
            continue;
        const char letter = static_cast<char>('a' + bit);
        const std::string root = std::string(1, letter) + ":\\";
        UINT type = GetDriveTypeA(root.c_str());
        if (type == DRIVE_CDROM)
            continue;
        std::string description = type == DRIVE_REMOTE ? NetworkName(letter) : DriveLabel(letter);
        // Items read "c: label"; SelectDrive and Picture rely on the letter and colon being the
        // item's first two characters.
        Add(std::string(1, letter) + ": " + description);
    }
}

const TResourceBitmap& TDriveComboBox::Picture(int index) {
    // Zero item data means the item has no picture yet; after the first call the stored pointer is
    // returned without asking the system again.
    if (LPARAM known = Data(index))
        return *reinterpret_cast<const TResourceBitmap*>(known);
    const TResourceBitmap& image =
        IsPortableDrive(Item(index).substr(0, 2) + "\\") ? FRemovableImage : FFixedImage;
    SetData(index, reinterpret_cast<LPARAM>(&image));
    return image;
}

void TDriveComboBox::SelectDrive(char letter) {
    // A repeated choice of the current drive, in either letter case, changes nothing once an item
    // is selected; the first call always proceeds.
    if (ItemIndex() >= 0 && SameLetter(letter, FCurrentDrive))
        return;
    // A zero letter becomes a space, which SwitchDrive ignores.
    FCurrentDrive = letter == 0 ? ' ' : LowerAscii(letter);
    for (int i = 0, count = Count(); i < count; ++i) {
        std::string item = Item(i);
        if (item.size() >= 2 && SameLetter(item[0], FCurrentDrive) && item[1] == ':') {
            SetItemIndex(i);
            break;
        }
    }
    // The list is told first, so that its folder has changed when Change notifies the box's
    // listeners.
    if (FDirList)
        FDirList->SwitchDrive(FCurrentDrive);
    Change();
}

void TDriveComboBox::Click() {
    TComboBox::Click();
    if (int index = ItemIndex(); index >= 0)
        SelectDrive(Item(index)[0]);
}

// Every item on the window colour, the selected one too: the box shows no selection colours.
bool TDriveComboBox::DrawItem(const DRAWITEMSTRUCT& item) {
    HDC dc = item.hDC;
    RECT r = item.rcItem;
    FillRect(dc, &r, GetSysColorBrush(COLOR_WINDOW));
    // An itemID of -1 means there is no item to draw, so the empty box gets only its background.
    if (item.itemID == static_cast<UINT>(-1))
        return true;
    int saved = SaveDC(dc);
    const TResourceBitmap& image = Picture(static_cast<int>(item.itemID));
    // The picture is centred vertically 2 pixels from the left; the text starts 6 pixels after it.
    image.DrawTransparent(dc, r.left + 2, (r.top + r.bottom - image.Height()) / 2);
    r.left += image.Width() + 6;
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkMode(dc, TRANSPARENT);
    std::string text = Item(static_cast<int>(item.itemID));
    DrawTextA(dc, text.c_str(), -1, &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    RestoreDC(dc, saved);
    // Keyboard users still see where they are.
    if (item.itemState & ODS_FOCUS)
        DrawFocusRect(dc, &item.rcItem);
    return true;
}

// --- TDirectoryListBox

TDirectoryListBox::~TDirectoryListBox() {
    // The drive box must not keep a pointer to a list that is gone.
    if (FDriveBox)
        FDriveBox->FDirList = nullptr;
}

void TDirectoryListBox::SetProperty(const TFormProperty& p, THandlerResolver& handlers) {
    if (p.Name == "OnChange")
        OnChange = handlers.Notify(p);
    else
        TListBox::SetProperty(p, handlers);
}

DWORD TDirectoryListBox::Style() const {
    return TListBox::Style() | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS;
}

void TDirectoryListBox::AfterCreate(const TLayout& layout) {
    // Without a preset height, each row is as tall as the font's text or the open-folder picture
    // plus one pixel, whichever is more.
    if (FItemHeight == 0)
        SendMessageA(Handle(), LB_SETITEMHEIGHT, 0,
                     std::max(FontTextHeight(Font()), FOpenImage.Height() + 1));
    TListBox::AfterCreate(layout);
    FillFolderList();
    // Rows 0 to the depth are the root and the ancestors, so the row at FolderDepth is the current
    // folder.
    SetItemIndex(FolderDepth(FCurrentFolder));
}

bool TDirectoryListBox::FoldersEqual(const std::string& a, const std::string& b) const {
    // On a volume that does not search case-sensitively both names are lowered first, so the
    // locale comparison that follows ignores case only there.
    const std::string& x = FCaseSensitive ? a : FileNameLower(a);
    const std::string& y = FCaseSensitive ? b : FileNameLower(b);
    return CompareStringA(LOCALE_USER_DEFAULT, 0, x.data(), static_cast<int>(x.size()), y.data(),
                          static_cast<int>(y.size())) == CSTR_EQUAL;
}

void TDirectoryListBox::SetFolder(const std::string& path) {
    // An empty path or the folder already shown changes nothing and sends no notification.
    if (path.empty() || FoldersEqual(path, FCurrentFolder))
        return;
    // The list shows the folders of lettered drives only.
    std::string folder = StartsAtDriveRoot(path) ? path : SpecialFolder(CSIDL_PROGRAM_FILES);
    if (!StartsAtDriveRoot(folder))
        return;
    // Walks up to the nearest existing ancestor and stops at the three-character drive root, so
    // "d:\a\gone" becomes "d:\a" when that exists.
    while (!FolderExists(folder) && folder.size() > 3)
        folder = ParentFolder(folder);
    bool driveChanged = FCurrentFolder.empty() || !SameLetter(folder[0], FCurrentFolder[0]);
    FCurrentFolder = folder;
    // FCurrentFolder is already set, so SwitchDrive sees the same letter and keeps it; the flag
    // also keeps it from refilling or notifying, since the list is filled and the change notified
    // once below.
    if (driveChanged) {
        // The drive box follows; the list is filled once, below.
        TFlagSet changing(FChangingFolder);
        if (FDriveBox)
            FDriveBox->SelectDrive(folder[0]);
        else
            SwitchDrive(folder[0]);
    }
    FillFolderList();
    NotifyChange();
}

void TDirectoryListBox::SwitchDrive(char letter) {
    // A space or a zero byte means no drive.
    if (static_cast<unsigned char>(letter) <= ' ')
        return;
    if (!FCurrentFolder.empty() && SameLetter(letter, FCurrentFolder[0]))
        return;
    std::string programFiles = SpecialFolder(CSIDL_PROGRAM_FILES);
    // On the program-files drive the product's folder is shown when it exists, and program files
    // itself when it does not.
    if (programFiles.size() >= 2 && programFiles[1] == ':' && SameLetter(letter, programFiles[0])) {
        AddBackslash(programFiles);
        std::string product = programFiles + ProductFolder;
        FCurrentFolder = FolderExists(product) ? product : programFiles;
    } else {
        // The same path on the other drive, when it exists there.
        size_t colon = FCurrentFolder.find(':');
        // Example: moving from "c:\work\x" to 'd' shows "d:\work\x" when it exists, and "d:\" when
        // it does not.
        std::string same = colon == std::string::npos ? "" : letter + FCurrentFolder.substr(colon);
        FCurrentFolder =
            !same.empty() && FolderExists(same) ? same : std::string(1, letter) + ":\\";
    }
    // Inside SetFolder the flag is set, and SetFolder fills the list and notifies itself.
    if (!FChangingFolder) {
        FillFolderList();
        NotifyChange();
    }
}

void TDirectoryListBox::FillFolderList() {
    TRedrawSuspended quiet(Handle());
    Clear();
    if (FCurrentFolder.empty())
        return;
    std::string root = DrivePart(FCurrentFolder) + "\\";
    DWORD flags = 0;
    {
        TCriticalErrorsOff noDialog;
        // Names are shown as they are when the volume does not say.
        if (!GetVolumeInformationA(root.c_str(), nullptr, 0, nullptr, nullptr, &flags, nullptr, 0))
            flags = FILE_CASE_PRESERVED_NAMES;
    }
    // ShownCase and FoldersEqual read these two fields, so every folder comparison follows the
    // volume last filled in.
    FPreservesCase = flags & (FILE_CASE_SENSITIVE_SEARCH | FILE_CASE_PRESERVED_NAMES);
    FCaseSensitive = flags & FILE_CASE_SENSITIVE_SEARCH;

    const auto open = reinterpret_cast<LPARAM>(&FOpenImage);
    std::string folder = FCurrentFolder;
    // Each step inserts the folder at row 0 and then trims back to the preceding backslash. For
    // "c:\a\b\" the rows become "c:\", "c:\a", "c:\a\b", and the loop stops when only the root is
    // left.
    while (folder.size() > 3) {
        if (folder.back() == '\\')
            folder.pop_back();
        Insert(0, folder, open);
        while (folder.back() != '\\')
            folder.pop_back();
    }
    Insert(0, folder, open);
    // The last row inserted so far is the current folder itself.
    int current = Count() - 1;
    for (const TSortedName& sub : SubFolders(FCurrentFolder))
        Add(JoinPath(FCurrentFolder, sub.Name), reinterpret_cast<LPARAM>(&FClosedImage));
    SetItemIndex(current);
}

void TDirectoryListBox::NotifyChange() {
    if (OnChange)
        OnChange(*this);
}

void TDirectoryListBox::Click() {
    // Any row, an ancestor or a sub-folder, becomes the current folder.
    if (int index = ItemIndex(); index >= 0)
        SetFolder(Item(index));
}

std::string TDirectoryListBox::ShownCase(const std::string& name) const {
    // Names are lowered only on volumes that neither preserve case nor search case-sensitively.
    if (FPreservesCase || FCaseSensitive)
        return name;
    std::string lower = name;
    CharLowerBuffA(lower.data(), static_cast<DWORD>(lower.size()));
    return lower;
}

// The root and the ancestors one step further in each, the current folder's sub-folders one
// step further than it, each with its picture and its last name.
bool TDirectoryListBox::DrawItem(const DRAWITEMSTRUCT& item) {
    if (item.itemID == static_cast<UINT>(-1))
        return true;
    HDC dc = item.hDC;
    const RECT& r = item.rcItem;
    auto index = static_cast<int>(item.itemID);
    SetItemColors(item);
    FillBackground(dc, r);
    const auto* image = reinterpret_cast<const TResourceBitmap*>(item.itemData);
    // Ancestors are indented by their row number, and sub-folders one level deeper than the
    // current folder, at 12 pixels a level plus 3. In "c:\a\", row "c:\a" starts at 15 and its
    // sub-folders at 27.
    int indent = (image == &FClosedImage ? FolderDepth(FCurrentFolder) + 1 : index) * 12 + 3;
    if (image)
        image->DrawTransparent(dc, r.left + indent, (r.top + r.bottom - image->Height()) / 2);
    std::string path = Item(index);
    // Row 0 shows only the drive part, such as "c:"; every other row shows the text after its last
    // backslash.
    std::string name = index == 0 ? path.substr(0, 2) : path.substr(path.rfind('\\') + 1);
    name = ShownCase(name);
    SIZE a;
    // The height of "A" centres the text vertically in the row.
    GetTextExtentPoint32A(dc, "A", 1, &a);
    int saved = SaveDC(dc);
    SetBkMode(dc, TRANSPARENT);
    // The text starts 4 pixels after the picture, or after 16 pixels when the row has no picture.
    TextOutA(dc, r.left + (image ? image->Width() : 16) + indent + 4,
             r.top + (r.bottom - r.top - a.cy) / 2, name.c_str(), static_cast<int>(name.size()));
    RestoreDC(dc, saved);
    if (item.itemState & ODS_FOCUS)
        DrawFocusRect(dc, &r);
    return true;
}
