// The drive and folder pickers of the destination page. The drive box lists the drives C: to Z:
// (no CD-ROM drives) and moves its folder list to a folder on the drive the user picks. The
// folder list shows the root, the ancestors and the current folder, then the current folder's
// visible sub-folders; one click moves into a folder.
#pragma once

#include "framework/Graphics.h"
#include "framework/StdCtrls.h"

#include <string>

class TDirectoryListBox;

class TDriveComboBox : public TComboBox {
public:
    TDriveComboBox() = default;
    ~TDriveComboBox() override;

    // DirList names the folder list that follows this drive box.
    void SetProperty(const TFormProperty& p, THandlerResolver& handlers) override;
    void Loaded(const TForm& form) override;
    TDirectoryListBox* DirList() const { return FDirList; }
    void SetDirList(TDirectoryListBox* list);

    // Rebuilds the items from the drives present now and takes their mask. The selection is
    // lost.
    void FillDriveList();
    // Makes the drive of this letter the current one: selects its item and moves the folder
    // list to it. Does nothing when that drive is current and an item is selected.
    void SelectDrive(char letter);
    // The current drive's letter in lower case; 0 before the first selection and a space after
    // a selection of none.
    char CurrentDrive() const { return FCurrentDrive; }
    // The drives present at the last FillDriveList, bit 0 for A:; 0 before the first.
    DWORD DriveMask() const { return FDriveMask; }
    // The picture of the item's drive: a removable or a fixed one. Whether a drive is portable
    // is asked when its picture is first wanted, since opening a volume may wake a sleeping
    // disk.
    const TResourceBitmap& Picture(int index);

protected:
    DWORD Style() const override;
    void AfterCreate(const TLayout& layout) override;
    bool DrawItem(const DRAWITEMSTRUCT& item) override;
    void Click() override;

private:
    friend class TDirectoryListBox;

    TDirectoryListBox* FDirList = nullptr;
    std::string FDirListName; // as the form resource names it, until Loaded
    char FCurrentDrive = 0;
    TResourceBitmap FFixedImage{"FIXEDDRIVE"};
    TResourceBitmap FRemovableImage{"REMOVABLEDRIVE"};
    DWORD FDriveMask = 0;
};

class TDirectoryListBox : public TListBox {
public:
    // After every change of the current folder.
    TNotifyEvent OnChange;

    TDirectoryListBox() = default;
    ~TDirectoryListBox() override;

    void SetProperty(const TFormProperty& p, THandlerResolver& handlers) override;
    // The current folder; empty before the first SetFolder. It may end with a backslash, and a
    // drive root always does.
    const std::string& CurrentFolder() const { return FCurrentFolder; }
    // Makes path, or its nearest existing ancestor (at worst its drive root), the current
    // folder. A path that starts with no drive letter stands for the program files folder.
    void SetFolder(const std::string& path);
    // Moves to a folder on the drive of this letter: on the program files folder's drive the
    // product's folder there (or the program files folder), elsewhere the same path as now
    // when it exists there, else the root.
    void SwitchDrive(char letter);

protected:
    DWORD Style() const override;
    void AfterCreate(const TLayout& layout) override;
    bool DrawItem(const DRAWITEMSTRUCT& item) override;
    void Click() override;

private:
    friend class TDriveComboBox;

    void NotifyChange();
    void FillFolderList();
    bool FoldersEqual(const std::string& a, const std::string& b) const;
    // A name as the list shows it: in lower case on a volume that keeps no letter case.
    std::string ShownCase(const std::string& name) const;

    TDriveComboBox* FDriveBox = nullptr;
    bool FChangingFolder = false;
    bool FPreservesCase = false;
    bool FCaseSensitive = false;
    TResourceBitmap FClosedImage{"CLOSEDFOLDER"};
    TResourceBitmap FOpenImage{"OPENFOLDER"};
    std::string FCurrentFolder;
};

// "[label]" for the volume in the drive of this letter, or empty when it has no label or no
// medium (no system dialog asks for one). Lower case for a lower-case letter.
std::string DriveLabel(char letter);
// The remote name of a network drive, such as \\server\share, else DriveLabel. Lower case for
// a lower-case letter.
std::string NetworkName(char letter);
// File names in upper or lower case, as the system's locale converts them. With a double-byte
// character set only the ASCII letters change, and no byte of a double-byte character.
std::string FileNameUpper(const std::string& text);
std::string FileNameLower(const std::string& text);
// The same walk for a double-byte code page, changing only ASCII letters outside double-byte
// characters.
std::string FileNameCaseDbcs(const std::string& text, bool upper, UINT codePage);
// The character cell height of a font, in pixels.
int FontTextHeight(HFONT font);
// The backslashes in path after dropping one trailing backslash: 0 for c:\, 2 for
// C:\Program Files\Corvella.
int FolderDepth(const std::string& path);
