// Every text of every dialog of both programs fits its control in the dialog
// font, as it did in "MS Sans Serif" 8: the templates' own texts and the texts
// the programs put into their controls while they run. A check box or radio
// button needs its indicator and spacing beside the text, a push button its
// margins on both sides, and a static text word-wraps: its wrapped lines must
// fit the control's height, and no word may be wider than the control.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QStyle>
#include <QStyleOptionButton>
#include <string>
#include <vector>

#include "collect/resources.h"
#include "collect/templates.h"
#include "config/properties_window.h"
#include "config/resource_ids.h"
#include "config/templates.h"
#include "grail/timeout_dialog_template.h"
#include "platform/ui/kivui.h"
#include "test_dialog.h"

using namespace kivui;

namespace {

// A text that a program sets into a control of one of its dialogs.
struct RunTimeText {
    const char* dialog;
    int id;
    std::string text;
};

struct Program {
    const char* name;
    std::vector<DialogTemplate> dialogs;
    std::vector<RunTimeText> texts;
};

const std::string kLargestEstimate = std::string(kAdjustTimeoutText) + "123000 ms";

std::vector<Program> Programs() {
    std::vector<DialogTemplate> collector = collect::CollectorDialogTemplates();
    collector.push_back(WarningDialogTemplate(collect::kCaption));
    std::vector<DialogTemplate> properties = PropertiesDialogTemplates();
    properties.push_back(WarningDialogTemplate(kPropertiesCaption));
    const std::vector<RunTimeText> warning = {
        {"WARNING", kWarningTextId, kTimeoutText},
        {"WARNING", kWarningEstimateId, kMeasuringText},
        {"WARNING", kWarningEstimateId, kLargestEstimate},
    };
    std::vector<RunTimeText> collectorTexts = warning;
    for (const char* phase : {"Getting conferencedata from grail...",
                              "Collecting files, please wait...", "Done! Loading textviewer...",
                              "Checking maildatabase...", "Getting users...", "Saving..."}) {
        collectorTexts.push_back({"WORKING", collect::kWorkingTextId, phase});
    }
    collectorTexts.push_back(
        {"FILELIST", 130, "Only files uploaded by user 0012 Dova Daru will be selected."});
    std::vector<RunTimeText> propertiesTexts = warning;
    propertiesTexts.insert(
        propertiesTexts.end(),
        {
            {"EXCLUDE", IDC_STATUS, "Users you exclude will not be visible in Kiv Pro statistics."},
            {"EXCLUDE", IDC_STATUS, "Bad password for Grail."},
            {"EXCLUDE", IDC_STATUS2, "Specify a valid password and restart."},
            {"ABOUT", IDC_VERSION_LINE, "Version 1.10"},
            {"ABOUT", IDC_COPYRIGHT, "Copyright (C) 2026 Kiv Software"},
        });
    for (const char* description :
         {"Kiv Collect information", "Kiv Pro Properties", "Kiv Pro Screen Generation Plugin",
          "Kiv Pro Text Processing Plugin", "Kiv Pro Support DLL"}) {
        propertiesTexts.push_back({"ABOUT", IDC_DESCRIPTION, description});
    }
    return {{"kivcoll", collector, collectorTexts}, {"kvconfig", properties, propertiesTexts}};
}

// The text as drawn, without its mnemonic markers.
QString Shown(const QString& text) {
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size()) ++i;
        shown.append(text[i]);
    }
    return shown;
}

std::string Describe(const QWidget* control, const QString& text, int needWidth, int needHeight) {
    return "\"" + FromQt(text) + "\" needs " + std::to_string(needWidth) + " x " +
           std::to_string(needHeight) + " px in " + std::to_string(control->width()) + " x " +
           std::to_string(control->height());
}

// Empty when the text fits the control, else what it needs.
std::string Misfit(const QWidget* control, const QString& text) {
    const QFontMetrics metrics(control->font());
    QStyle* style = control->style();
    if (auto* label = dynamic_cast<const QLabel*>(control)) {
        // A label shows "&" as a mnemonic only with a buddy (kNoPrefix: none).
        const int flags = Qt::TextWordWrap | int(label->alignment()) |
                          (label->buddy() != nullptr ? Qt::TextShowMnemonic : 0);
        const QRect room = label->contentsRect();
        const QRect used = metrics.boundingRect(QRect(0, 0, room.width(), 100000), flags, text);
        if (used.width() > room.width() || used.height() > room.height())
            return Describe(control, text, used.width(), used.height());
        return {};
    }
    if (auto* button = dynamic_cast<const QAbstractButton*>(control)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = text;
        const bool push = dynamic_cast<const QPushButton*>(button) != nullptr;
        const bool radio = dynamic_cast<const QRadioButton*>(button) != nullptr;
        const QRect room = style->subElementRect(
            push ? QStyle::SE_PushButtonContents
                 : (radio ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents),
            &option, button);
        const int margins = push ? 2 * style->pixelMetric(QStyle::PM_ButtonMargin) : 0;
        const int width = metrics.horizontalAdvance(Shown(text)) + margins;
        if (width > room.width() || metrics.height() > room.height())
            return Describe(control, text, width + control->width() - room.width(),
                            metrics.height());
        return {};
    }
    if (auto* edit = dynamic_cast<const QLineEdit*>(control)) {
        // An edit scrolls sideways; its line must fit its height.
        QStyleOptionFrame option;
        option.initFrom(edit);
        option.lineWidth = style->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit);
        const QRect room = style->subElementRect(QStyle::SE_LineEditContents, &option, edit);
        if (metrics.height() > room.height())
            return Describe(control, text, metrics.height(), metrics.height());
        return {};
    }
    return {};
}

QString TextOf(const QWidget* control) {
    if (auto* label = dynamic_cast<const TStatic*>(control)) return ToQt(label->GetText().c_str());
    if (auto* button = dynamic_cast<const QAbstractButton*>(control)) return button->text();
    if (auto* edit = dynamic_cast<const QLineEdit*>(control)) return edit->text();
    return {};
}

}  // namespace

TEST(DialogTexts, EveryTextOfBothProgramsFitsItsControl) {
    test::Prepare();
    for (const Program& program : Programs()) {
        for (const DialogTemplate& dialogTemplate : program.dialogs) {
            TDialog dialog(nullptr, dialogTemplate);
            const std::string where = std::string(program.name) + " " + dialogTemplate.resourceName;
            int checked = 0;
            for (QWidget* control : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                const std::string misfit = Misfit(control, TextOf(control));
                EXPECT_EQ(misfit, "") << where << " control " << GetControlId(control);
                ++checked;
            }
            EXPECT_EQ(checked, int(dialogTemplate.controls.size())) << where;
            for (const RunTimeText& shown : program.texts) {
                if (std::string(shown.dialog) != dialogTemplate.resourceName) continue;
                QWidget* control = dialog.GetDlgItem(shown.id);
                ASSERT_NE(control, nullptr) << where << " " << shown.id;
                EXPECT_EQ(Misfit(control, ToQt(shown.text.c_str())), "")
                    << where << " control " << shown.id;
            }
        }
    }
}
