/*
 * Moves seven settings between KIV.INI and the controls of the General page: SetupWindow reads
 * each into its control, and Apply writes all of them back, changed or not. The limits set in the
 * constructor bind typing, and the buffer in Apply bounds what is saved.
 */
#include "config/general_page.h"

#include "settings/settings.h"

namespace {

constexpr int kGrailPassLimit = 127;  // characters the user may type
// With its terminator a path of this length just fills the buffer of kValueSize, so nothing typed
// is cut.
constexpr int kCamelotLimit = 254;
constexpr int kNetDdeLimit = 127;
constexpr int kValueSize = 255;  // each edit's text is taken up to 254 characters

}  // namespace

GeneralPage::GeneralPage(QWidget* parent) : TPropertyPage(parent, "GENERAL") {
    if (kivui::TEdit* e = Edit(IDC_GRAILPASS)) e->LimitText(kGrailPassLimit);
    if (kivui::TEdit* e = Edit(IDC_CAMELOT)) e->LimitText(kCamelotLimit);
    if (kivui::TEdit* e = Edit(IDC_NETDDE)) e->LimitText(kNetDdeLimit);
}

void GeneralPage::SetupWindow() {
    TPropertyPage::SetupWindow();
    namespace p = settings::properties;
    SetDlgItemText(IDC_POLLRATE, settings::Read(p::kPollRate).c_str());
    SetDlgItemText(IDC_CAMELOT, settings::Read(p::kCamelot).c_str());
    SetDlgItemText(IDC_GRAILPASS, settings::Read(p::kGrailPass).c_str());
    SetDlgItemText(IDC_NETDDE, settings::Read(p::kNetDde).c_str());
    SetDlgItemText(IDC_USAGEDAYS, settings::Read(p::kUsageDays).c_str());
    SetDlgItemText(IDC_TIMEOUT, settings::Read(p::kTimeOut).c_str());
    // Any value but 0 ticks the box; Apply stores a ticked box as 1, so a 2 becomes 1.
    CheckDlgButton(IDC_FILESTATS,
                   settings::Read(p::kFilestats) != 0 ? kivui::BF_CHECKED : kivui::BF_UNCHECKED);
}

bool GeneralPage::Apply() {
    // Values are written as typed: nothing is checked, and a failed write is
    // not reported.
    char value[kValueSize];
    // One buffer serves every edit, so each text must be written before the next is fetched.
    auto write = [&](int id, const settings::Key& key) {
        GetDlgItemText(id, value, sizeof value);
        settings::Write(key, value);
    };
    write(IDC_POLLRATE, settings::kPollRate);
    write(IDC_CAMELOT, settings::kCamelot);
    write(IDC_GRAILPASS, settings::kGrailPass);
    write(IDC_NETDDE, settings::kNetDde);
    write(IDC_USAGEDAYS, settings::kUsageDays);
    settings::Write(settings::kFilestats,
                    IsDlgButtonChecked(IDC_FILESTATS) == kivui::BF_CHECKED ? "1" : "0");
    write(IDC_TIMEOUT, settings::kTimeOut);
    return true;
}
