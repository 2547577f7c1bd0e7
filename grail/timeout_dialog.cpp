#include "grail/timeout_dialog.h"

#include <QPainter>
#include <QPixmap>
#include <cstdio>
#include <cstdlib>

#include "grail/client.h"
#include "platform/ui/resources.h"

namespace {

constexpr uint32_t kStringBufferSize = 300;

// The picture of the bitmap button: an hourglass on the button's face.
QPixmap HourglassPicture() {
    QPixmap picture(64, 64);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(64, 48, 16), 3));
    painter.setBrush(QColor(240, 224, 176));
    const QPointF glass[] = {{16, 10}, {48, 10}, {34, 32}, {48, 54}, {16, 54}, {30, 32}};
    painter.drawPolygon(glass, 6);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(200, 150, 40));
    const QPointF sandTop[] = {{22, 18}, {42, 18}, {32, 30}};
    painter.drawPolygon(sandTop, 3);
    const QPointF sandBottom[] = {{32, 40}, {44, 52}, {20, 52}};
    painter.drawPolygon(sandBottom, 3);
    painter.setPen(QPen(QColor(64, 48, 16), 4));
    painter.drawLine(12, 8, 52, 8);
    painter.drawLine(12, 56, 52, 56);
    return picture;
}

// The three strings and the picture, the same in every program.
void RegisterStrings() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    kivui::RegisterString(kTimeoutString, kTimeoutText);
    kivui::RegisterString(kAdjustTimeoutString, kAdjustTimeoutText);
    kivui::RegisterString(kMeasuringString, kMeasuringText);
    kivui::RegisterBitmap(kivui::kBitmapIdBase + kWarningPictureId, HourglassPicture());
}

class DialogNotice : public grail::TimeoutNotice {
  public:
    explicit DialogNotice(std::unique_ptr<TimeoutDialog> dialog) : dialog_(std::move(dialog)) {}
    ~DialogNotice() override { dialog_->Destroy(); }

  private:
    std::unique_ptr<TimeoutDialog> dialog_;
};

}  // namespace

void RegisterGrailResources(const char* caption) {
    RegisterStrings();
    kivui::RegisterDialog(WarningDialogTemplate(caption));
}

const char* GrailString(uint16_t number) {
    RegisterStrings();
    // One buffer per string, so the texts stay while the next one is loaded.
    static char strings[3][kStringBufferSize];
    if (number < kTimeoutString || number > kMeasuringString) return "";
    char* buffer = strings[number - kTimeoutString];
    kivui::LoadString(number, buffer, sizeof strings[0]);
    return buffer;
}

TimeoutDialog::TimeoutDialog(kivui::TWindow* parent, uint16_t stringNumber)
    : TDialog(parent, (RegisterStrings(), "WARNING")), stringNumber_(stringNumber) {}

void TimeoutDialog::SetupWindow() {
    TDialog::SetupWindow();
    char text[kStringBufferSize];
    kivui::LoadString(stringNumber_, text, sizeof text);
    SetDlgItemText(kWarningTextId, text);
}

void TimeoutDialog::CmCancel() {
    std::fflush(nullptr);
    std::_Exit(0);
}

std::unique_ptr<grail::TimeoutNotice> ShowTimeoutDialog(kivui::TWindow* owner,
                                                        const char* estimate) {
    auto dialog = std::make_unique<TimeoutDialog>(owner, kTimeoutString);
    dialog->Create();
    dialog->SetDlgItemText(kWarningEstimateId, estimate);
    dialog->show();
    dialog->UpdateWindow();
    return std::make_unique<DialogNotice>(std::move(dialog));
}
