#include "collect/templates.h"

#include "collect/resources.h"
#include "platform/ui/window.h"

namespace collect {
namespace {

using namespace kivui;

const TemplateFont kFont{"MS Sans Serif", 8};

// The main dialog. Its buttons carry the command ids of the menu.
const DialogTemplate kMainDialog{
    "MW",
    "Kiv Collect",
    {42, 31, 187, 177},
    kFont,
    kDsVisible,
    {
        {kPushButton, CM_FILELIST, "&Filelist", 37, 76, 112, 20},
        {kPushButton, CM_MAIL, "&Mail collection", 37, 106, 112, 20},
        {kPushButton, CM_CONFERENCES, "&Conference collection", 37, 136, 112, 20},
        {kBitmapButton, kMainPictureId, nullptr, 28, 15, 130, 27, kNoTabStop},
        {kShadeLine, kNoId, nullptr, 15, 50, 156, 1},
    }};

const DialogTemplate kWorking{
    "WORKING",
    "Kiv Collect",
    {51, 68, 196, 54},
    kFont,
    0,
    {
        {kBorStatic, kWorkingTextId, "Working...", 4, 10, 188, 19, kCenter},
        {kShadeLine, kNoId, nullptr, 4, 30, 188, 3},
    }};

// The hidden working lists of the collection dialogs are containers of the
// collections (collect/conferences.h, filelist.h, mail.h), not list boxes.
const DialogTemplate kConferenceDialog{
    "COLLCONF",
    "Collect conferences",
    {53, 42, 236, 189},
    kFont,
    0,
    {
        {kLabel, kNoId, "&Conference", 6, 4, 39, 8},
        {kListBox, kListId, nullptr, 5, 15, 162, 152, kExtendedSel},
        {kLabel, kNoId, "&Output file", 6, 162, 36, 8},
        {kEdit, kOutputEditId, nullptr, 5, 171, 145, 12, kAutoHScroll},
        {kPushButton, IDOK, "Ok", 177, 13, 50, 14, kDefaultButton},
        {kPushButton, IDCANCEL, "Cancel", 177, 31, 50, 14},
        {kPushButton, kChooseFileId, "...", 153, 171, 15, 12},
    }};

const DialogTemplate kFileListDialog{
    "FILELIST",
    "Create filelist",
    {30, 27, 310, 226},
    kFont,
    0,
    {
        {kLabel, kNoId, "&Select conference and library", 8, 4, 98, 8},
        {kListBox, kListId, nullptr, 8, 14, 236, 86, kExtendedSel},
        {kLabel, kNoId, "Output&file", 7, 106, 33, 8},
        {kEdit, kOutputEditId, nullptr, 7, 116, 217, 12, kAutoHScroll},
        {kLabel, kNoId, "Fro&m date", 8, 132, 38, 8},
        {kEdit, 116, nullptr, 7, 142, 41, 12},
        {kLabel, kNoId, "T&o date", 7, 158, 38, 8},
        {kEdit, 105, nullptr, 7, 167, 41, 12},
        {kRadioButton, 106, "&Description", 67, 136, 49, 12, kGroup},
        {kRadioButton, 109, "&Uploaders names", 67, 148, 68, 12},
        {kRadioButton, 110, "&Nothing", 67, 160, 38, 12},
        {kCheckBox, 107, "Total do&wnload count", 153, 136, 83, 12, kGroup},
        {kCheckBox, 111, "&Local path to the files", 153, 148, 82, 12},
        {kCheckBox, 114, "Include &empty libraries", 153, 160, 84, 12},
        {kLabel, kNoId, "&Text for missing description", 62, 178, 92, 8},
        {kEdit, 113, nullptr, 62, 188, 180, 12, kAutoHScroll},
        // Outside the visible area: only the keyboard reaches it.
        {kBitmapButton, 141, "Button", 512, 160, 43, 25},
        {kLabel, 130, nullptr, 6, 212, 298, 8, kCenter | kNoPrefix},
        {kPushButton, IDOK, "Ok", 254, 14, 50, 14, kDefaultButton},
        {kPushButton, IDCANCEL, "Cancel", 254, 33, 50, 14},
        {kPushButton, kChooseFileId, "...", 227, 116, 15, 12},
        {kPushButton, 140, "&Find UL", 254, 58, 50, 14},
        {kShadeFrame, 143, nullptr, 62, 133, 180, 41},
    }};

const DialogTemplate kSelectUserDialog{
    "FINDUL",
    "Select user",
    {46, 78, 185, 101},
    kFont,
    0,
    {
        {kListBox, kListId, nullptr, 4, 5, 117, 94},
        {kPushButton, IDOK, "Ok", 129, 5, 50, 14, kDefaultButton},
        {kPushButton, IDCANCEL, "Cancel", 129, 22, 50, 14},
    }};

const DialogTemplate kMailDialog{
    "MAILCOLL",
    "Private mail",
    {15, 22, 191, 170},
    kFont,
    0,
    {
        {kLabel, kNoId, "Select a &user", 6, 3, 45, 8},
        {kListBox, kListId, nullptr, 6, 13, 124, 81, kSorted},
        {kRadioButton, 104, "Collect mail &to selected user", 11, 102, 103, 12, kGroup},
        {kRadioButton, 103, "Collect mail &from selected user", 11, 115, 110, 12},
        {kLabel, kNoId, "&Outputfile", 5, 140, 34, 8},
        {kEdit, kOutputEditId, nullptr, 5, 150, 108, 12, kAutoHScroll},
        {kPushButton, IDOK, "Ok", 135, 11, 50, 14, kDefaultButton},
        {kPushButton, IDCANCEL, "Cancel", 135, 30, 50, 14},
        {kShadeFrame, 143, nullptr, 5, 98, 125, 37},
        {kPushButton, kChooseFileId, "...", 116, 150, 15, 12},
    }};

}  // namespace

const std::vector<DialogTemplate>& CollectorDialogTemplates() {
    static const std::vector<DialogTemplate> dialogs = {
        kMainDialog, kWorking, kConferenceDialog, kFileListDialog, kSelectUserDialog, kMailDialog};
    return dialogs;
}

}  // namespace collect
