// kivweb's pages: every request as the HTTP library hands it over, answered
// without touching the library, so that the fuzz target and the tests can
// drive the same code.
//
// URLs:
//   GET  /                 the start screen, or the login page
//   GET  /login            the login page
//   POST /login            user (id or handle), password -> a session, 303 to the start screen
//   POST /guest            a guest session, when the sysop allows guests
//   POST /logout           csrf -> the session ended, 303 to /login
//   GET  /screen?p=TEXT    the screen plug-in run with parameter text TEXT (paging buttons
//                          carry their page numbers in it, so a reload shows the same page)
//   GET  /show?f=NAME      a screen file without macros, shown as it is
//   GET  /text?p=TEXT      the text plug-in run with TEXT (bulletins), shown as a text page
//   GET  /sysop            who is on which node, today's callers, the plug-ins' last errors
//   GET  /sysop/screens?caller=ID         every sample screen rendered for that caller
//   GET  /sysop/render?caller=ID&f=NAME   one of them, as SVG
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "web/store.h"

namespace kivweb {

struct Request {
    std::string method;  // "GET" or "POST"
    std::string path;
    std::multimap<std::string, std::string> params;  // query and form fields
    std::string cookie;                              // the Cookie header
    std::string origin;                              // the Origin header, if any
    std::string host;                                // the Host header
    std::string remoteAddress;
};

struct Response {
    int status = 200;
    std::string contentType = "text/html; charset=utf-8";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
};

struct Config {
    std::string board;        // the board directory (absolute)
    std::string screenDir;    // where templates and generated files lie (absolute)
    std::string db;           // the board database
    std::string kivhost;      // the worker program
    std::string runDir;       // the nodes' caller files and locks
    std::string boardValues;  // the board's caller-file values (BbsName, ...), as INI lines
    std::string startScreen = "WELCOME.SCR";
    int nodes = 4;
    int64_t idleSeconds = 900;
    bool guest = false;
    bool secureCookie = false;  // behind TLS: the cookie only over https
    int workerMs = 10000;
};

inline constexpr const char* kSessionCookie = "kivweb_session";

class App {
  public:
    App(Config config, Store& store);
    Response Handle(const Request& request);

    // Seconds since the epoch; tests move the clock.
    void SetClockOffset(int64_t seconds) { clockOffset_ = seconds; }

  private:
    Response LoginPage(const std::string& notice, int status = 200);
    Response Login(const Request& request);
    Response Guest(const Request& request);
    Response StartSession(int64_t userId);
    Response Logout(const Request& request, const Session& session);
    Response Screen(const Request& request, const Session& session);
    Response Show(const Request& request, const Session& session);
    Response Text(const Request& request, const Session& session);
    Response Sysop(const Session& session);
    Response SysopScreens(const Request& request, const Session& session);
    Response SysopRender(const Request& request, const Session& session);
    Response ScreenPage(const Session& session, const std::string& screen, const std::string& title,
                        const std::string& parameters,
                        const std::vector<std::pair<std::string, std::string>>& messages);
    Response Failure(const Session& session, const std::string& parameters, const std::string& what,
                     int status);
    bool NodeCallerFile(int node, bool guest, std::string& path);
    int64_t Now() const;

    Config config_;
    Store& store_;
    int64_t clockOffset_ = 0;
    std::mutex filesMutex_;
};

// Checks on what a caller sends, exposed for the tests and the fuzz target.
// A screen's file name: a plain name of the board's screen directory (no
// path, no "..", letters, digits, '_', '-', one '.').
bool IsPlainFileName(const std::string& name);
// A screen's name: a plain file name ending in .SCR.
bool IsScreenName(const std::string& name);
// A parameter text: at most 128 bytes of words of letters, digits and
// "._=-", one space apart, the first a plain file name.
bool IsParameterText(const std::string& text);
// The board's bytes (code page 1252) as UTF-8.
std::string Cp1252ToUtf8(const std::string& bytes);
std::string HtmlEscape(const std::string& text);
std::string UrlEncode(const std::string& text);

}  // namespace kivweb
