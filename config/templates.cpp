/*
 * Describes the property dialog and its four pages as constant tables and hands them out as one
 * list, which RegisterKvconfigResources registers. Each table gives the name, caption, position,
 * size, font and style, then the controls with kind, id, text, position, size and flags. The page
 * classes find their template by its name and their controls by id, so a name or id changed here
 * must change there too. Ids need to be unique only within one template: 101 is a different
 * control on each of the four pages.
 */
#include "config/templates.h"

#include "config/resource_ids.h"
#include "config/resources.h"
#include "platform/ui/window.h"

namespace {

using namespace kivui;

const TemplateFont kSansSerif8{"MS Sans Serif", 8};

// The pages have to fit above the buttons, which start at y 215. The tallest page, EXCLUDE, takes
// 197 and leaves 18 units for the rest; the widest, ABOUT, takes 229 of the 234 units of width.
const DialogTemplate kPropertyDialog = {
    "PROPERTY",
    kPropertiesCaption,
    104,
    36,
    234,
    233,
    kSansSerif8,
    0,
    {
        {kPushButton, IDOK, "OK", 123, 215, 50, 14, kDefaultButton},
        {kPushButton, IDCANCEL, "Cancel", 177, 215, 50, 14},
    }};

// Each field comes right after its label, since in a Windows dialog the label's & letter moves the
// focus to the next control that can take it. Some ids differ from the wording beside them: "KVB
// Path" belongs to IDC_CAMELOT and "Network name" to IDC_NETDDE. Labels have kNoId because no code
// needs to reach them.
const DialogTemplate kGeneralPage = {
    "GENERAL",
    "",
    0,
    0,
    215,
    184,
    kSansSerif8,
    kDsChild,
    {
        {kLabel, kNoId, "&Pollrate", 9, 7, 29, 8},
        {kEdit, IDC_POLLRATE, "", 9, 17, 66, 12},
        {kLabel, kNoId, "&Usage history (days)", 9, 34, 70, 8},
        {kEdit, IDC_USAGEDAYS, "", 9, 44, 65, 12},
        {kLabel, kNoId, "&Grail password", 9, 62, 52, 8},
        {kEdit, IDC_GRAILPASS, "", 9, 72, 65, 12, kPassword},
        {kLabel, kNoId, "&DDE TimeOut (in ms)", 82, 7, 76, 8},
        {kEdit, IDC_TIMEOUT, "", 82, 17, 66, 12},
        {kLabel, kNoId, "K&VB Path", 83, 34, 121, 8},
        {kEdit, IDC_CAMELOT, "", 82, 44, 124, 12, kLowerCase | kAutoHScroll},
        {kLabel, kNoId, "&Network name (Grail Computer)", 83, 62, 121, 8},
        {kEdit, IDC_NETDDE, "", 82, 72, 124, 12, kAutoHScroll},
        {kShadeLine, kNoId, "", 10, 89, 195, 6},
        {kCheckBox, IDC_FILESTATS, "Create toplists for files.", 21, 95, 83, 14},
        {kLabel, kNoId, "To use this feature you should log filedownloads.\n(Check in Dodoze).", 31,
         108, 176, 20},
        {kShadeLine, kNoId, "", 10, 130, 195, 6},
        {kLabel, kNoId,
         "If you plan to show usage statistics, you must log logins, and new user events. "
         "Check Dodoze (System | Settings | Logging... ) Usage history (above) is a measure on "
         "how old entries to extract from the log. Therefore it is OK to delete log entries "
         "older than this value.",
         11, 135, 197, 48},
    }};

// The excluded users are on the left and the included on the right, so ">>" includes a user and
// "<<" excludes one. IDC_STATUS2 has an id, unlike the plain labels, so its text can be replaced.
// It is 200 units wide from x 12 and runs under the password field at x 53, so a text wider than
// 41 units meets that field while it is shown. Both lists are sorted: an entry's index says
// nothing about when it was added.
const DialogTemplate kExcludePage = {
    "EXCLUDE",
    "",
    0,
    0,
    225,
    197,
    kSansSerif8,
    kDsChild,
    {
        {kBorStatic, IDC_STATUS,
         "Make sure that Grail is running and press Connect to grail button.", 12, 8, 134, 18},
        {kPushButton, IDC_CONNECT, "&Connect to grail", 150, 9, 65, 15},
        {kLabel, IDC_STATUS2, "Password:", 12, 32, 200, 8},
        {kEdit, IDC_PASSWORD, "", 53, 30, 162, 12, kPassword},
        {kShadeLine, kNoId, "", 7, 44, 211, 4},
        {kLabel, kNoId, "&Excluded users", 8, 50, 98, 8},
        {kLabel, kNoId, "&Included users", 116, 50, 98, 8},
        {kListBox, IDC_EXCLUDED_USERS, "", 8, 61, 100, 91, kSorted | kNotify},
        {kListBox, IDC_INCLUDED_USERS, "", 116, 60, 100, 91, kSorted | kNotify},
        {kPicture, IDC_PICTURE_EXCLUDED, "", 9, 153, 21, 20},
        {kPushButton, IDC_TO_INCLUDED, ">>", 66, 156, 41, 14},
        {kPushButton, IDC_TO_EXCLUDED, "<<", 115, 156, 41, 14},
        {kPicture, IDC_PICTURE_INCLUDED, "", 193, 153, 21, 20},
    }};

// The Exclude button goes with the typed id and Include with the entry marked in the list. The
// list's label uses the letter x because E already belongs to the Exclude button.
const DialogTemplate kExfilesPage = {
    "EXFILES",
    "",
    0,
    0,
    223,
    185,
    kSansSerif8,
    kDsChild,
    {
        {kLabel, kNoId,
         "Files you exclude will not show up in any lists created by Kiv. Enter the id of the "
         "file you want to exclude and press the Exclude button",
         20, 11, 184, 33},
        {kLabel, kNoId,
         "In the list you se the id of the files currently excluded. To remove an exclusion, "
         "mark the entry in the list and press the Include button",
         19, 46, 184, 28},
        {kShadeLine, kNoId, "", 17, 77, 188, 3},
        {kLabel, kNoId, "&File Id:", 19, 94, 29, 8},
        {kEdit, IDC_FILE_ID, "", 50, 92, 60, 12},
        {kLabel, kNoId, "E&xcluded files", 19, 109, 97, 8},
        {kListBox, IDC_EXCLUDED_FILES, "", 19, 119, 131, 62, kSorted | kNotify},
        {kPushButton, IDC_EXCLUDE, "&Exclude", 158, 120, 42, 14},
        {kPushButton, IDC_INCLUDE, "&Include", 158, 138, 42, 14},
    }};

// The file list is deliberately without kSorted: VersionsPage selects by index and relies on the
// entries staying in the order it adds them. The description's opening text lasts only until a
// selected entry is shown.
const DialogTemplate kAboutPage = {
    "ABOUT",
    "",
    0,
    0,
    229,
    193,
    kSansSerif8,
    kDsChild,
    {
        {kPicture, IDC_LOGO, "", 13, 18, 87, 31},
        {kListBox, IDC_FILE_LIST, "", 15, 72, 78, 89, kNotify},
        {kPicture, IDC_BANNER, "", 101, 70, 67, 16},
        {kLabel, IDC_DESCRIPTION, "Click on file to display versioninformation", 103, 94, 115, 17},
        {kLabel, IDC_VERSION_LINE, "-", 103, 114, 108, 14},
        {kLabel, IDC_COPYRIGHT, "-", 103, 132, 111, 38},
    }};

}  // namespace

const std::vector<DialogTemplate>& PropertiesDialogTemplates() {
    // Built from copies of the tables on the first call and kept until the program ends, so the
    // returned reference stays valid. Calling this from another file's static initialisation could
    // copy tables that are not yet set up.
    static const std::vector<DialogTemplate> dialogs = {kPropertyDialog, kGeneralPage, kExcludePage,
                                                        kExfilesPage, kAboutPage};
    return dialogs;
}
