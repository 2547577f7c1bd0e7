/*
 * Builds the properties program: it registers the dialog templates and painted pictures, puts up a
 * frame with an mw inside, and runs the property dialog from there. InitMainWindow passes the
 * command word on to mw, whose SetupWindow posts CM_RUNDIALOG; CmRunDialog then creates the
 * dialog, fills it through AddPages, waits until it is closed, and posts the quit message. The
 * word picks the pages and decides whether the statistics program is offered afterwards. The
 * templates are tied to the page classes by name and by control ids, so a change to either must be
 * made on both sides.
 */
#include "config/kvconfig.h"

#include <QPainter>
#include <QPixmap>
#include <cstring>

#include "config/exclusions.h"
#include "config/general.h"
#include "config/message.h"
#include "config/versions.h"
#include "grail/warning.h"
#include "platform/exec.h"
#include "platform/ui/look.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/resources.h"

namespace {

constexpr char kAppName[] = "kiv_config";
constexpr char kFrameTitle[] = "KivConfig";
constexpr char kIconName[] = "IKON";
constexpr uint32_t kFirstFailingExecCode = 32;  // WinExec reports failures below 32

using namespace kivui;

const TemplateFont kSansSerif8{"MS Sans Serif", 8};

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

// The seven controls with an id of their own are the settings; labels and lines take kNoId because
// no code addresses them.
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

// The IDC_STATUS2 label is 200 units wide and runs under the password edit, which starts at 53.
// While the edit shows, the label holds one word; once it is hidden there is room for a whole
// sentence.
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

// The list is sorted by its text, and the page saves ids in list order, so the file follows the
// sorting and not the order of entry.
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

// Unlike the lists of the exclusion pages, this one is not kSorted, so files stay in the order
// they are added.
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

// The Versions page's pictures: the suite's name (130 by 50 pixels) and a
// banner over the version fields (100 by 26).
QPixmap MakeLogo() {
    QPixmap pixmap(130, 50);
    pixmap.fill(QColor(0x00, 0x00, 0x80));
    QPainter p(&pixmap);
    QFont font = DialogFont("MS Sans Serif", 20);
    font.setBold(true);
    p.setFont(font);
    // Grey goes first, 2 pixels right and down, and white over it, so the grey shows as a shadow;
    // the other way round it would cover the white letters.
    p.setPen(QColor(0x80, 0x80, 0x80));
    p.drawText(QRect(2, 2, 130, 50), Qt::AlignCenter, QStringLiteral("Kiv Pro"));
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, 130, 50), Qt::AlignCenter, QStringLiteral("Kiv Pro"));
    return pixmap;
}

QPixmap MakeBanner() {
    QPixmap pixmap(100, 26);
    pixmap.fill(QColor(0xC0, 0xC0, 0xC0));
    QPainter p(&pixmap);
    p.setPen(QColor(0x80, 0x80, 0x80));
    // Row 25 is the last of the 26; the rectangle of the text ends at row 23 and leaves the line
    // clear.
    p.drawLine(0, 25, 99, 25);
    QFont font = DialogFont("MS Sans Serif", 10);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(0x00, 0x00, 0x80));
    p.drawText(QRect(0, 0, 100, 24), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Versions"));
    return pixmap;
}

// The Excluded Users page's pictures beside the two lists: a user struck
// out (under the excluded users) and a user (under the included users).
QPixmap MakeUserPicture(bool struck) {
    QPixmap pixmap(32, 32);
    // A new QPixmap has undefined contents, so it is cleared before anything is drawn.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::black);
    p.setBrush(QColor(0xFF, 0xFF, 0x80));
    p.drawEllipse(11, 4, 10, 10);
    p.setBrush(QColor(0x00, 0x00, 0x80));
    p.drawRoundedRect(7, 15, 18, 14, 4, 4);
    if (struck) {
        p.setPen(QPen(QColor(0xC0, 0x00, 0x00), 3));
        p.drawLine(4, 4, 28, 28);
    }
    return pixmap;
}

// The program's icon: a property sheet with its tab row.
QIcon MakeIcon() {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(Qt::black);
    p.setBrush(QColor(0xC0, 0xC0, 0xC0));
    p.drawRect(3, 9, 26, 20);
    p.setBrush(Qt::white);
    // The front tab's lower edge falls on the sheet's top edge at y 9. The second tab starts one
    // pixel lower, which makes it look set back.
    p.drawRect(3, 4, 10, 5);
    p.setBrush(QColor(0xC0, 0xC0, 0xC0));
    p.drawRect(13, 5, 9, 4);
    p.setPen(QColor(0x00, 0x00, 0x80));
    for (int y = 14; y <= 24; y += 5) p.drawLine(7, y, 24, y);
    return QIcon(pixmap);
}

}  // namespace

// Needs the application object first, since Qt cannot make a QPixmap without one, and must come
// before the frame and the dialog look up these names.
void RegisterKvconfigResources() {
    RegisterDialog(kPropertyDialog);
    RegisterDialog(kGeneralPage);
    RegisterDialog(kExcludePage);
    RegisterDialog(kExfilesPage);
    RegisterDialog(kAboutPage);
    // A picture's id is the base plus the id of its control, so the two stay paired without a
    // table.
    RegisterBitmap(kBitmapIdBase + IDC_LOGO, MakeLogo());
    RegisterBitmap(kBitmapIdBase + IDC_BANNER, MakeBanner());
    RegisterBitmap(kBitmapIdBase + IDC_PICTURE_EXCLUDED, MakeUserPicture(true));
    RegisterBitmap(kBitmapIdBase + IDC_PICTURE_INCLUDED, MakeUserPicture(false));
    RegisterIcon(kIconName, MakeIcon());
    RegisterGrailResources(kPropertiesCaption);
}

// ---------------------------------------------------------------- mw

mw::mw(const char* word) : kivui::TWindow(nullptr) {
    // A null word counts as a start without arguments. strncpy leaves a cut copy unterminated,
    // hence the next line.
    std::strncpy(commandWord, word != nullptr ? word : kCommandNone, kCommandWordSize - 1);
    commandWord[kCommandWordSize - 1] = '\0';
    OnCommand(CM_RUNDIALOG, &mw::CmRunDialog);
}

mw::~mw() {
    // The dialog was given plain pointers to the pages, so it goes first. After CmRunDialog both
    // are already empty and this does nothing.
    dialog.reset();
    pages.clear();
}

void mw::SetupWindow() {
    kivui::TWindow::SetupWindow();
    // Posted, so that the frame is on screen before the dialog opens.
    PostCommand(CM_RUNDIALOG);
}

void mw::AddPages() {
    // Ownership stays with pages; the dialog gets only the raw pointer, taken before the move
    // empties page. The dialog must exist by now.
    auto add = [this](const char* title, std::unique_ptr<TPropertyPage> page) {
        dialog->AddPage(title, page.get(), true);
        pages.push_back(std::move(page));
    };
    if (IsCommand(commandWord, kCommandAbout)) {
        // The about box: the Versions page alone, with kiv.exe selected.
        add(" &Versions ", std::make_unique<GAbout>(this, 1));
        return;
    }
    // Every other word, an unknown one or "no" included, gets the four pages.
    add(" &General ", std::make_unique<general>(this));
    add(" Excluded &Users ", std::make_unique<exclude>(this));
    add(" Excluded &Files ", std::make_unique<Exfiles>(this));
    add(" &Versions ", std::make_unique<GAbout>(this, 0));
}

void mw::CmRunDialog() {
    dialog = std::make_unique<TPropertyDialog>(this, "PROPERTY", kPropertyOptions);
    AddPages();
    // OK validates and applies every page, Cancel applies nothing; what
    // follows runs after either.
    dialog->Execute();

    if (IsCommand(commandWord, kCommandGeneralStart)) {
        if (StandardMessageBox(this, kStartQuestion, kPropertiesCaption,
                               win::MB_YESNO | win::MB_ICONQUESTION) == win::IDYES) {
            // A code of 31 brings the message, 32 counts as started. Either way the program goes
            // on to close.
            if (win::WinExec(kStatisticsProgram, win::SW_SHOWNORMAL) < kFirstFailingExecCode)
                StandardMessageBox(this, kStartFailed, kPropertiesCaption,
                                   win::MB_OK | win::MB_ICONSTOP);
        }
    }

    // Same order as in the destructor, dialog before pages. The quit message then ends the program
    // with code 0, also when the start failed.
    dialog.reset();
    pages.clear();
    kivui::PostQuitMessage(0);
}

// ---------------------------------------------------------------- capp

capp::capp(const char* word) : kivui::TApplication(kAppName) {
    std::strncpy(commandWord, word != nullptr ? word : kCommandNone, kCommandWordSize - 1);
    commandWord[kCommandWordSize - 1] = '\0';
}

void capp::InitMainWindow() {
    // mw takes its own copy of the word; its window, once set up, starts the dialog.
    auto* frame = new kivui::TFrameWindow(nullptr, kFrameTitle, new mw(commandWord));
    frame->SetIcon(kIconName);
    SetMainWindow(frame);
}
