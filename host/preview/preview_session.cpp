// Running the screen plug-in for the preview.
#include "host/preview/preview_session.h"

#include <fstream>
#include <sstream>
#include <utility>

#include "host/kivhost/transcript.h"
#include "platform/ansi.h"
#include "screenfile/layout.h"

namespace {

// Keeps every host call of the run, and prints it as kivhost would.
class PageEvents : public TranscriptEvents {
  public:
    explicit PageEvents(PreviewPage& page) : page_(page) {}

    // Keeps the raw Latin-1 text for the status bar, each call replacing the one before; the base
    // class then escapes it and passes it to Line.
    void Status(const char* text) override {
        page_.status = text;
        TranscriptEvents::Status(text);
    }
    void Message(const char* text, const char* caption, uint16_t style) override {
        page_.messages.push_back({caption, text, style});
        TranscriptEvents::Message(text, caption, style);
    }

    // Every transcript line ends up here, from the base class as well as from Run, so the stored
    // transcript and the printed one have the same lines in the same order.
    void Line(const char* kind, const std::string& text) override {
        page_.transcript.push_back(std::string(kind) + ": " + text);
        TranscriptLine(kind, text);
    }

  private:
    PreviewPage& page_;
};

}  // namespace

PreviewSession::PreviewSession(std::optional<std::string> callerPath,
                               std::optional<CallerInDatabase> callerInDatabase,
                               std::vector<std::filesystem::path> pluginDirectories)
    : callerPath_(std::move(callerPath)),
      callerInDatabase_(std::move(callerInDatabase)),
      pluginDirectories_(std::move(pluginDirectories)) {}

PreviewPage PreviewSession::Run(const std::string& parameters) {
    PreviewPage page;
    page.parameters = parameters;
    // On failure outcome.ran is still false as well, so a reader of the page must look at
    // callerError first to tell the two errors apart.
    if (!LoadCaller(callerPath_, page.callerError, callerInDatabase_)) return page;
    PageEvents events(page);
    page.outcome = RunPlugin(kScreenPlugin, parameters, events, pluginDirectories_);
    if (page.outcome.ran) events.Line("result", std::to_string(page.outcome.result));
    if (page.outcome.ran && !page.outcome.shownPath.empty()) {
        // Binary, so that the renderer gets the bytes unchanged. If the file does not open,
        // nothing is inserted and screen stays empty, which the window takes as no new screen.
        std::ifstream in(page.outcome.shownPath, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        page.screen = bytes.str();
    }
    return page;
}

bool CallsScreenPlugin(uint8_t action, const std::string& library) {
    if (action != screenfile::kButtonActionCallPlugin) return false;
    const std::string name = PreviewSession::kScreenPlugin;
    if (library.size() != name.size()) return false;
    for (size_t i = 0; i < name.size(); ++i) {
        // Just the button's side is upper-cased, so kScreenPlugin itself must stay in capitals:
        // "KivPro.dll" matches it. The equal lengths checked above keep library[i] in range.
        if (win::AnsiUpperChar(library[i]) != name[i]) return false;
    }
    return true;
}
