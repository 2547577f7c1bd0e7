#include "config/kvconfig.h"

#include <cstring>

#include <QPainter>
#include <QPixmap>

#include "config/general.h"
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

// The program's icon: a property sheet with its tab row.
QIcon MakeIcon() {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(Qt::black);
    p.setBrush(QColor(0xC0, 0xC0, 0xC0));
    p.drawRect(3, 9, 26, 20);
    p.setBrush(Qt::white);
    p.drawRect(3, 4, 10, 5);
    p.setBrush(QColor(0xC0, 0xC0, 0xC0));
    p.drawRect(13, 5, 9, 4);
    p.setPen(QColor(0x00, 0x00, 0x80));
    for (int y = 14; y <= 24; y += 5) p.drawLine(7, y, 24, y);
    return QIcon(pixmap);
}

// The standard message box in the 3-D look: the custom controls are off while it shows.
int StandardMessageBox(QWidget* owner, const char* text, uint32_t style) {
    EnableCustomControls(false);
    const int answer = win::MessageBox(owner, text, kPropertiesCaption, style);
    EnableCustomControls(true);
    return answer;
}

}  // namespace

void RegisterKvconfigResources() {
    RegisterDialog(kPropertyDialog);
    RegisterDialog(kGeneralPage);
    RegisterIcon(kIconName, MakeIcon());
}

// ---------------------------------------------------------------- mw

mw::mw(const char* word) : kivui::TWindow(nullptr) {
    std::strncpy(commandWord, word != nullptr ? word : kCommandNone, kCommandWordSize - 1);
    commandWord[kCommandWordSize - 1] = '\0';
    OnCommand(CM_RUNDIALOG, &mw::CmRunDialog);
}

mw::~mw() {
    dialog.reset();
    pages.clear();
}

void mw::SetupWindow() {
    kivui::TWindow::SetupWindow();
    // Posted, so that the frame is on screen before the dialog opens.
    PostCommand(CM_RUNDIALOG);
}

void mw::AddPages() {
    if (IsCommand(commandWord, kCommandAbout)) {
        // The about box: the Versions page alone, in its about mode. That page
        // is not part of this program yet, so the dialog opens without pages.
        return;
    }
    auto add = [this](const char* title, std::unique_ptr<TPropertyPage> page) {
        dialog->AddPage(title, page.get(), true);
        pages.push_back(std::move(page));
    };
    add(" &General ", std::make_unique<general>(this));
    // " Excluded &Users ", " Excluded &Files " and " &Versions " follow here
    // once their pages are built.
}

void mw::CmRunDialog() {
    dialog = std::make_unique<TPropertyDialog>(this, "PROPERTY", kPropertyOptions);
    AddPages();
    // OK validates and applies every page, Cancel applies nothing; what
    // follows runs after either.
    dialog->Execute();

    if (IsCommand(commandWord, kCommandGeneralStart)) {
        if (StandardMessageBox(this, kStartQuestion, win::MB_YESNO | win::MB_ICONQUESTION) ==
            win::IDYES) {
            if (win::WinExec(kStatisticsProgram, win::SW_SHOWNORMAL) < kFirstFailingExecCode)
                StandardMessageBox(this, kStartFailed, win::MB_OK | win::MB_ICONSTOP);
        }
    }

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
    auto* frame = new kivui::TFrameWindow(nullptr, kFrameTitle, new mw(commandWord));
    frame->SetIcon(kIconName);
    SetMainWindow(frame);
}
