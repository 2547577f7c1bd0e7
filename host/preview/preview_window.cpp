// The preview window.
#include "host/preview/preview_window.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <filesystem>
#include <sstream>

#include "platform/path.h"
#include "tools/render/screen_renderer.h"

namespace {

constexpr int kLogWidth = 360;
constexpr int kFrame = 24;  // room for the scroll area's frame around the screen

// Message box styles as the plug-ins pass them: the icon bits.
constexpr uint16_t kIconMask = 0xF0;
constexpr uint16_t kIconHand = 0x10;
constexpr uint16_t kIconQuestion = 0x20;
constexpr uint16_t kIconExclamation = 0x30;
constexpr uint16_t kIconAsterisk = 0x40;
constexpr int kOutlineWidth = 3;

// A finding as one line of the panel: where, how bad, why.
QString FindingLine(const templatecheck::Finding& finding) {
    QString place;
    if (finding.place.record > 0) place = QStringLiteral("record %1").arg(finding.place.record);
    // A finding that has both a record and a line is named by its line, as this overwrites the
    // record text.
    if (finding.place.line > 0)
        place = QStringLiteral("line %1:%2").arg(finding.place.line).arg(finding.place.column);
    return place + QStringLiteral(": ") +
           QString::fromLatin1(templatecheck::SeverityName(finding.severity)) +
           QStringLiteral(": ") + QString::fromStdString(finding.message);
}

QMessageBox::Icon IconOf(uint16_t style) {
    // The icons are values of one field, not separate flags: 0x30 contains the bits of both 0x10
    // and 0x20, so the masked value is compared whole. A style of 0x34 gives 0x34 & 0xF0 = 0x30, a
    // warning; its low bits play no part.
    switch (style & kIconMask) {
        case kIconHand:
            return QMessageBox::Critical;
        case kIconQuestion:
            return QMessageBox::Question;
        case kIconExclamation:
            return QMessageBox::Warning;
        case kIconAsterisk:
            return QMessageBox::Information;
        default:
            return QMessageBox::NoIcon;
    }
}

}  // namespace

PreviewWindow::PreviewWindow(PreviewSession& session, QWidget* parent)
    : QMainWindow(parent), session_(session) {
    setWindowTitle(QStringLiteral("Kiv Pro screen preview"));

    // Widgets made here without a parent get one when they are added to a layout, scroll area or
    // splitter, and setCentralWidget ties the whole tree to the window, which then deletes it.
    auto* screenSide = new QWidget;
    auto* screenLayout = new QVBoxLayout(screenSide);
    screenLayout->setContentsMargins(0, 0, 0, 0);
    screen_ = new QLabel;
    screen_->setObjectName(QStringLiteral("screen"));
    screen_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* scroll = new QScrollArea;
    scroll->setWidget(screen_);
    scroll->setWidgetResizable(true);
    screenLayout->addWidget(scroll, 1);
    buttonBar_ = new QWidget;
    buttonBar_->setObjectName(QStringLiteral("buttonBar"));
    auto* barLayout = new QHBoxLayout(buttonBar_);
    barLayout->setContentsMargins(4, 4, 4, 4);
    // This stretch stays the last item of the bar: ShowPage inserts its buttons before it, which
    // keeps them together at the left.
    barLayout->addStretch(1);
    screenLayout->addWidget(buttonBar_);

    log_ = new QPlainTextEdit;
    log_->setObjectName(QStringLiteral("log"));
    log_->setReadOnly(true);
    log_->setLineWrapMode(QPlainTextEdit::NoWrap);

    findingsPanel_ = new QListWidget;
    findingsPanel_->setObjectName(QStringLiteral("findings"));
    findingsPanel_->setWordWrap(true);
    findingsPanel_->setToolTip(
        QStringLiteral("What the checker finds in the template: click one to see its record"));
    // Fires for moves with the keyboard as well as for clicks, and with -1 when no row is current.
    connect(findingsPanel_, &QListWidget::currentRowChanged, this, &PreviewWindow::OutlineFinding);
    auto* side = new QSplitter(Qt::Vertical);
    side->addWidget(log_);
    side->addWidget(findingsPanel_);

    auto* splitter = new QSplitter;
    splitter->addWidget(screenSide);
    splitter->addWidget(side);
    // Extra width goes to the screen side, while the log column keeps its size when the window
    // grows.
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 0);
    // The whole screen and a log column beside it.
    screenSide->setMinimumWidth(kivrender::kScreenWidth + kFrame);
    splitter->setSizes({kivrender::kScreenWidth + kFrame, kLogWidth});
    setCentralWidget(splitter);

    auto* reload = new QAction(QStringLiteral("Reload"), this);
    reload->setObjectName(QStringLiteral("reload"));
    reload->setShortcut(QKeySequence(Qt::Key_F5));
    reload->setToolTip(QStringLiteral("Generate the screen again from its template (F5)"));
    connect(reload, &QAction::triggered, this, &PreviewWindow::Reload);
    QToolBar* tools = addToolBar(QStringLiteral("Preview"));
    tools->addAction(reload);
    // Added to the window as well as to the toolbar, so that F5 still works when the toolbar is
    // hidden.
    addAction(reload);

    statusBar();
    resize(kivrender::kScreenWidth + kFrame + kLogWidth, kivrender::kScreenHeight + 140);
}

// The order matters: CheckTemplate reads current_, and ShowPage draws the outline from the
// findings that CheckTemplate has just renewed. The messages come last, over a page that is
// already up to date.
void PreviewWindow::Open(const std::string& parameters) {
    current_ = parameters;
    page_ = session_.Run(parameters);
    CheckTemplate();
    ShowPage();
    ShowMessages();
}

void PreviewWindow::Reload() { Open(current_); }

QList<QPushButton*> PreviewWindow::ScreenButtons() const {
    // Children are listed in the order they were created, which ShowPage makes the order of the
    // screen's buttons. The list is a copy, so ShowPage can delete the buttons while going through
    // it.
    return buttonBar_->findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly);
}

void PreviewWindow::ShowPage() {
    // The log is never cleared, so this heading separates one run from the next. The parameters
    // are still Latin-1, whereas the transcript lines were converted to UTF-8 by TranscriptText.
    log_->appendPlainText(QStringLiteral("== ") + QString::fromLatin1(page_.parameters));
    for (const std::string& line : page_.transcript) log_->appendPlainText(QString::fromUtf8(line));

    // Each run starts with a fresh page, so one that sets no status clears the previous title.
    statusBar()->showMessage(QString::fromLatin1(page_.status));
    // A run that showed nothing leaves the last screen up, as a host would.
    if (page_.screen.empty()) return;

    kivrender::RenderOptions options;
    // The window builds real buttons in buttonBar_ from rendered.buttons instead.
    options.buttonBar = false;
    const kivrender::RenderResult rendered = kivrender::RenderScreen(page_.screen, options);
    screenImage_ = rendered.image;
    // CheckTemplate filled the panel with its signals blocked, so nothing else would put the new
    // image on the label. With no current row the image is shown plain.
    OutlineFinding(findingsPanel_->currentRow());
    if (rendered.skipped > 0 || rendered.truncated) {
        log_->appendPlainText(QStringLiteral("preview: ") +
                              QString::fromStdString(kivrender::Summary(rendered)));
    }

    for (QPushButton* button : ScreenButtons()) delete button;
    auto* layout = static_cast<QHBoxLayout*>(buttonBar_->layout());
    int position = 0;
    for (const kivrender::ScreenButton& screenButton : rendered.buttons) {
        auto* button = new QPushButton(QString::fromLatin1(screenButton.text), buttonBar_);
        // Disabled buttons are counted too, so the number is the button's place on the screen: the
        // third is button2 even if the first two belong to the host.
        button->setObjectName(QStringLiteral("button%1").arg(position));
        if (CallsScreenPlugin(screenButton.action, screenButton.library)) {
            button->setToolTip(
                QString::fromLatin1(screenButton.library + " " + screenButton.parameter));
            // Captured by value, because `rendered` is gone by the time the button is clicked.
            const std::string parameter = screenButton.parameter;
            connect(button, &QPushButton::clicked, this, [this, parameter] { Open(parameter); });
        } else {
            button->setEnabled(false);
            button->setToolTip(QStringLiteral("A host action (%1): not run by the preview")
                                   .arg(screenButton.action));
        }
        layout->insertWidget(position++, button);
        button->show();
    }
}

void PreviewWindow::CheckTemplate() {
    // The template is the first word of the parameters, in the host's screen
    // directory: the working directory, where the plug-in opens it.
    std::istringstream words(current_);
    std::string name;
    // Parameters such as "LIST.TXT 2" give "LIST.TXT"; empty or blank ones leave the name empty,
    // and no file is looked for.
    words >> name;
    findings_.clear();
    if (!name.empty()) {
        const std::filesystem::path path = win::TranslatePath(name);
        if (std::filesystem::exists(path)) findings_ = templatecheck::CheckFile(path);
    }
    // Clearing and filling the list can change the current row. Unblocked, that would call
    // OutlineFinding with the new findings while screenImage_ still holds the previous screen.
    const QSignalBlocker quiet(findingsPanel_);
    findingsPanel_->clear();
    // Row n of the panel must stay findings_[n], since OutlineFinding uses the row as its index.
    for (const templatecheck::Finding& finding : findings_) {
        auto* item = new QListWidgetItem(FindingLine(finding), findingsPanel_);
        item->setForeground(finding.severity == templatecheck::Severity::kError ? Qt::darkRed
                                                                                : Qt::darkYellow);
    }
    if (findings_.empty())
        findingsPanel_->addItem(QStringLiteral("The checker finds nothing wrong with %1")
                                    .arg(QString::fromLatin1(name)));
}

void PreviewWindow::OutlineFinding(int row) {
    // No screen has been rendered yet, for instance when the first run failed.
    if (screenImage_.isNull()) return;
    // Painting on this copy leaves screenImage_ untouched, so choosing another finding replaces
    // the outline instead of adding a second one.
    QImage image = screenImage_;
    // The row can be -1, or 0 for the panel's "nothing wrong" line while findings_ is empty; a
    // finding may also have no rectangle. In these cases the plain image is shown, which removes
    // an earlier outline.
    if (row >= 0 && static_cast<size_t>(row) < findings_.size() &&
        findings_[static_cast<size_t>(row)].rect) {
        const templatecheck::Rect& r = *findings_[static_cast<size_t>(row)].rect;
        QPainter painter(&image);
        painter.setPen(QPen(QColor(255, 0, 255), kOutlineWidth));
        painter.setBrush(Qt::NoBrush);
        // A rectangle of less than a unit (a centred text's) is drawn a little wider.
        const int width = std::max(r.right - r.left, 8);
        // A record from top 50 to bottom 52 gets an outline 8 high instead of 2. A bottom above
        // the top gives a negative difference and ends up at 8 too.
        const int height = std::max(r.bottom - r.top, 8);
        painter.drawRect(r.left, r.top, width, height);
    }
    screen_->setPixmap(QPixmap::fromImage(image));
}

void PreviewWindow::ShowMessages() {
    std::vector<std::pair<QMessageBox::Icon, std::pair<QString, QString>>> boxes;
    // Tested first because outcome.ran is also false when the caller could not be loaded, and
    // outcome.error is then empty.
    if (!page_.callerError.empty()) {
        boxes.push_back(
            {QMessageBox::Critical,
             {QStringLiteral("Caller file"), QString::fromLocal8Bit(page_.callerError)}});
    } else if (!page_.outcome.ran) {
        boxes.push_back(
            {QMessageBox::Critical,
             {QStringLiteral("Kiv host"), QString::fromLocal8Bit(page_.outcome.error)}});
    }
    // Added after a failed run too: what the plug-in said before the failure follows the error.
    for (const PreviewMessage& message : page_.messages) {
        boxes.push_back(
            {IconOf(message.style),
             {QString::fromLatin1(message.caption), QString::fromLatin1(message.text)}});
    }
    // Window-modal and not waited for, so the log and the screen stay live.
    for (const auto& [icon, texts] : boxes) {
        // On the heap, since open() returns at once and the box must outlive this method; it
        // deletes itself when closed. The plug-in's run is already over, so OK is the one button
        // and no answer goes back.
        auto* box = new QMessageBox(icon, texts.first, texts.second, QMessageBox::Ok, this);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    }
}
