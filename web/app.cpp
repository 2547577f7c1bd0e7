/*
 * Answers the web requests of a bulletin board: it logs callers in on a limited number of lines
 * and returns the board's screens as HTML pages with an SVG drawing and clickable areas over its
 * buttons. App::Handle picks the method for each path after resolving the session cookie through
 * the store and checking the session's token on posted forms. Screen, Text and SysopRender share
 * one path: check the parameters, make sure the node's caller file exists, take the node's lock,
 * run a plug-in worker, then read the file the worker named. Names from requests, buttons and
 * workers must pass the name checks here before they are joined to the screen directory.
 */
#include "web/app.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/atomic_file.h"
#include "screenfile/layout.h"
#include "templatecheck/check.h"
#include "tools/render/screen_renderer.h"
#include "web/password.h"
#include "web/plugin_worker.h"

namespace kivweb {
namespace {

namespace fs = std::filesystem;

constexpr size_t kMaxParameterText = 128;
constexpr int kFreeFailures = 4;       // failed logins before the waits begin
constexpr int64_t kLongestWait = 300;  // seconds

// A missing field and an empty one look the same to the callers, which then refuse both through
// their own checks.
std::string Param(const Request& request, const std::string& name) {
    const auto found = request.params.find(name);
    return found == request.params.end() ? std::string() : found->second;
}

// Plain ASCII ranges, so the result does not depend on the locale. Slash, quotes, percent sign,
// caret and control bytes are outside the set; IsPlainFileName and IsParameterText both build on
// that. '=' is allowed for parameters only.
bool IsWordChar(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '.' || c == '=';
}

// Uses the time zone of the process. The longest format used here gives 19 characters plus the
// terminator, so 32 bytes hold it; a longer format needs a larger buffer, because strftime leaves
// the contents undefined when they do not fit.
std::string LocalTime(int64_t seconds, const char* format) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm parts{};
    localtime_r(&t, &parts);
    char text[32];
    std::strftime(text, sizeof text, format, &parts);
    return text;
}

// sodium_bin2hex also writes a terminating zero, hence the extra byte that pop_back drops again.
// 32 bytes become 64 lower-case digits, exactly the form CookieToken accepts.
std::string Hex(const unsigned char* bytes, size_t size) {
    std::string text(size * 2 + 1, '\0');
    sodium_bin2hex(text.data(), text.size(), bytes, size);
    text.pop_back();
    return text;
}

std::string RandomToken() {
    unsigned char bytes[32];
    randombytes_buf(bytes, sizeof bytes);
    return Hex(bytes, sizeof bytes);
}

// Sessions are kept by the hash of their token: whoever reads the database
// cannot take a session over.
std::string TokenHash(const std::string& token) {
    // The hash has no key and no salt because it is the lookup key of the session: the same token
    // must give the same text at login, on each request and at logout. The token is itself 32
    // random bytes, so it needs no slow password hash.
    unsigned char hash[32];
    crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char*>(token.data()),
                       token.size(), nullptr, 0);
    return Hex(hash, sizeof hash);
}

// Walks the pairs of a Cookie header one at a time and compares the name only at the start of a
// pair, so a cookie whose name merely ends the same way does not match. The first pair with the
// right name decides: if its value is malformed the result is empty, and later pairs are not
// looked at.
std::string CookieToken(const std::string& header) {
    const std::string key = std::string(kSessionCookie) + "=";
    for (size_t at = 0; at < header.size();) {
        while (at < header.size() && (header[at] == ' ' || header[at] == ';')) ++at;
        // The last pair has no semicolon after it; find then gives npos, which min brings down to
        // the header's length.
        const size_t end = std::min(header.find(';', at), header.size());
        if (header.compare(at, key.size(), key) == 0) {
            std::string value = header.substr(at + key.size(), end - at - key.size());
            // Only the form that RandomToken makes gets through, so any other value counts as no
            // cookie at all and costs no database query.
            const bool hex =
                value.size() == 64 && std::all_of(value.begin(), value.end(), [](char c) {
                    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
                });
            return hex ? value : std::string();
        }
        // Leaves the position on the semicolon, which the inner loop skips on the next round; the
        // scan therefore moves forward every time and ends at the header's length.
        at = end;
    }
    return {};
}

// A caller's text as it may go to the log: one line, no control bytes.
std::string LogText(const std::string& text) {
    // Cutting first bounds the log line whatever length the caller sent. A line feed in a user
    // name becomes '?', so one login attempt cannot look like two log lines.
    std::string out = text.substr(0, 64);
    for (char& c : out) {
        if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
    }
    return out;
}

// sodium_memcmp takes equally long wherever the first difference lies, unlike ==. The sizes must
// be compared first, since it reads the same number of bytes from both.
bool SameText(const std::string& a, const std::string& b) {
    return a.size() == b.size() && sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

// The flag tells whether the file could be opened, which keeps a missing file apart from an empty
// one: both give an empty string. For an empty file the insertion sets the failbit of the string
// stream, which does no harm because only str() is used afterwards.
std::string ReadFile(const fs::path& path, bool& ok) {
    std::ifstream in(path, std::ios::binary);
    ok = static_cast<bool>(in);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The plug-ins' transcript is UTF-8 with control bytes written \xNN.
const char* kStyle = R"css(
body { background: #202020; color: #e0e0e0; font-family: "DejaVu Sans", sans-serif; margin: 0; }
header { display: flex; gap: 1em; align-items: center; padding: 6px 12px; background: #000; }
header .who { flex: 1; }
main { padding: 12px; }
.screen { position: relative; width: 640px; }
.screen svg { display: block; width: 640px; height: auto; }
.screen a.kb { position: absolute; display: block; }
.screen a.kb span, .screen button.kb span { position: absolute; width: 1px; height: 1px;
  overflow: hidden; clip: rect(0 0 0 0); }
.screen form.kb { position: absolute; margin: 0; }
.screen form.kb button { width: 100%; height: 100%; opacity: 0; cursor: pointer; }
.screen a.kb:focus, .screen form.kb button:focus { outline: 2px solid #ff5; }
pre.text { font-family: "DejaVu Sans Mono", monospace; background: #000; color: #aaa;
  padding: 12px; width: 616px; white-space: pre-wrap; }
dialog { background: #aaa; color: #000; border: 2px solid #fff; }
table { border-collapse: collapse; } td, th { padding: 2px 8px; border-bottom: 1px solid #555; }
form.login { display: grid; grid-template-columns: 11em 16em; gap: 6px; align-items: center; }
.notice { color: #f55; }
a { color: #5ff; }
)css";

// Leaves the body element open for the caller to fill. The title is escaped here and must be
// passed in unescaped, or its entities would show up as text.
std::string PageHead(const std::string& title) {
    return "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>" +
           HtmlEscape(title) + "</title><style>" + kStyle + "</style></head><body>";
}

// Logging out is a form and not a link because Handle takes /logout only as a post with the
// session's csrf value. That value is inserted without escaping, as StartSession makes it from
// hexadecimal digits only.
std::string Header(const Session& session) {
    std::string html = "<header><span class=\"who\">" + HtmlEscape(session.handle) + " on node " +
                       std::to_string(session.node) + "</span>";
    if (session.sysop) html += "<a href=\"/sysop\">Sysop</a>";
    html +=
        "<form method=\"post\" action=\"/logout\"><input type=\"hidden\" name=\"csrf\" "
        "value=\"" +
        session.csrf +
        "\"><button type=\"submit\" id=\"logout\">Log out</button>"
        "</form></header>";
    return html;
}

Response Html(int status, std::string body) {
    Response response;
    response.status = status;
    response.body = std::move(body);
    return response;
}

// Status 303 makes the browser fetch the target with GET even after a post, so reloading the page
// that follows a login does not send the password again.
Response Redirect(const std::string& to) {
    Response response;
    response.status = 303;
    response.headers.emplace_back("Location", to);
    return response;
}

// Only the button's library name is folded to capitals, so the name to compare with must be passed
// in capitals. A button with another action never matches, whatever its library field holds.
bool IsCall(const kivrender::ScreenButton& button, const char* library) {
    if (button.action != screenfile::kButtonActionCallPlugin) return false;
    std::string upper = button.library;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper == library;
}

}  // namespace

// Accepts one name with exactly one dot that is neither first nor last: "a.scr" passes, while
// "..", "a.b.scr", "a." and "dir/a.scr" do not. With no separator possible, a name that passes
// stays inside the directory it is joined to, which every read from the screen directory here
// depends on.
bool IsPlainFileName(const std::string& name) {
    if (name.empty() || name.size() > 64 || name.front() == '.') return false;
    int dots = 0;
    for (const char c : name) {
        if (c == '.') {
            ++dots;
        } else if (!IsWordChar(static_cast<unsigned char>(c)) || c == '=') {
            return false;
        }
    }
    return dots == 1 && name.back() != '.';
}

bool IsScreenName(const std::string& name) {
    // The length test keeps the subtraction below from wrapping: "a.b" is a plain file name of
    // only three characters. The shortest name that can pass is like "a.scr".
    if (!IsPlainFileName(name) || name.size() < 5) return false;
    std::string extension = name.substr(name.size() - 4);
    // Only a copy of the extension is folded. The name keeps its own case, so on a file system
    // that tells cases apart it must match the file's spelling.
    for (char& c : extension) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return extension == ".SCR";
}

// Accepts words parted by single spaces, such as "MENU.SCR 12 A=1". Since leading, trailing and
// double spaces are refused, cutting at the spaces never yields an empty word, and Screen can take
// everything before the first space as the screen's name.
bool IsParameterText(const std::string& text) {
    if (text.empty() || text.size() > kMaxParameterText) return false;
    if (text.front() == ' ' || text.back() == ' ' || text.find("  ") != std::string::npos)
        return false;
    for (const char c : text) {
        if (c != ' ' && !IsWordChar(static_cast<unsigned char>(c))) return false;
    }
    // A single dot is needed for file names, but two in a row are refused so that no word can name
    // a parent directory.
    if (text.find("..") != std::string::npos) return false;
    return true;
}

std::string Cp1252ToUtf8(const std::string& bytes) {
    // 0x80-0x9F of code page 1252; 0 where the code page has no character.
    static constexpr char16_t kHigh[32] = {
        0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    std::string out;
    // The loop variable must be unsigned: with a signed char the bytes from 0x80 up would be
    // negative and miss the table.
    for (const unsigned char c : bytes) {
        // Outside 0x80 to 0x9F the code page agrees with Unicode, so the byte is its own code.
        // 0xE9 becomes C3 A9. 0x80 is looked up as 0x20AC and becomes E2 82 AC. 0x81 has no
        // character and becomes the replacement character 0xFFFD, the largest code possible here,
        // so three bytes are always enough.
        char32_t code = c;
        if (c >= 0x80 && c < 0xA0) code = kHigh[c - 0x80] != 0 ? kHigh[c - 0x80] : 0xFFFD;
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return out;
}

// Both kinds of quotes are replaced, so the result fits inside a quoted attribute as well as
// between tags. Apply it exactly once: a second pass would turn "&amp;" into "&amp;amp;".
std::string HtmlEscape(const std::string& text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// A space becomes %20 and '=' becomes %3D. The output holds no ampersand, quote or angle bracket,
// so SysopScreens can put it into an attribute without HtmlEscape.
std::string UrlEncode(const std::string& text) {
    static constexpr char kHexDigits[] = "0123456789ABCDEF";
    std::string out;
    for (const unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            c == '_' || c == '-' || c == '.') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHexDigits[c >> 4];
            out += kHexDigits[c & 15];
        }
    }
    return out;
}

App::App(Config config, Store& store) : config_(std::move(config)), store_(store) {}

// The idle limit, the login waits and the stamps written to the store all take their time from
// here, so clockOffset_ shifts them together. It is wall-clock time in whole seconds, which can be
// compared with values stored earlier.
int64_t App::Now() const {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
               .count() +
           clockOffset_;
}

Response App::Handle(const Request& request) {
    // The routing sits in a lambda so that each early return still passes the headers added below.
    // A return placed outside it would send a page without them.
    Response response = [&]() -> Response {
        const bool post = request.method == "POST";
        // This comes before the routes because the login and guest forms have no session yet, and
        // so no csrf value to check. The origin must equal the request's own host under http or
        // https; a request that sends no origin goes on.
        if (post && !request.origin.empty() && request.origin != "http://" + request.host &&
            request.origin != "https://" + request.host) {
            return Html(403, PageHead("Refused") +
                                 "<main><p class=\"notice\">A request from "
                                 "another site was refused.</p></main>");
        }
        if (request.path == "/login") {
            if (post) return Login(request);
            return LoginPage("");
        }
        // Only a post starts a guest session. A plain GET of /guest falls through to the session
        // check, so following a link does not take up a line.
        if (request.path == "/guest" && post) return Guest(request);

        const std::string token = CookieToken(request.cookie);
        std::optional<Session> session;
        if (!token.empty()) {
            // There are three outcomes: an error means the database failed, an empty optional
            // means no live session has this token, and otherwise the session is there. The first
            // gets a 500 page, so a database fault is not shown to callers as an ended session.
            base::Result<std::optional<Session>> found =
                store_.Touch(TokenHash(token), Now(), config_.idleSeconds);
            if (!found) {
                std::fprintf(stderr, "kivweb: board database: %s\n", found.error().message.c_str());
                return Html(500,
                            PageHead("Error") + "<main><p>The board database failed.</p></main>");
            }
            session = *found;
        }
        // A caller without a usable cookie, or one asking for the start page, is sent quietly to
        // the login. A caller whose cookie no longer matches a session is told so with a 401. A
        // post is never redirected, since its form data would be lost without a word.
        if (!session) {
            if (post) return LoginPage("Your session has ended; please log in again.", 401);
            if (request.path == "/" || token.empty()) return Redirect("/login");
            return LoginPage("Your session has ended; please log in again.", 401);
        }
        if (post) {
            // Every change a session makes carries the session's own token.
            if (!SameText(Param(request, "csrf"), session->csrf)) {
                return Html(403, PageHead("Refused") +
                                     "<main><p class=\"notice\">The form was refused: it did "
                                     "not carry this session's token.</p></main>");
            }
            if (request.path == "/logout") return Logout(request, *session);
            return Html(404, PageHead("Not found") + "<main><p>No such page.</p></main>");
        }
        if (request.path == "/") return Redirect("/screen?p=" + UrlEncode(config_.startScreen));
        if (request.path == "/screen") return Screen(request, *session);
        if (request.path == "/show") return Show(request, *session);
        if (request.path == "/text") return Text(request, *session);
        // The test for the sysop covers the whole prefix, so a new page under /sysop/ belongs
        // inside this block. Another caller gets 403 even for a path that does not exist; the
        // sysop falls through to the 404 below.
        if (request.path == "/sysop" || request.path.rfind("/sysop/", 0) == 0) {
            if (!session->sysop) {
                return Html(403, PageHead("Refused") + Header(*session) +
                                     "<main><p class=\"notice\">The sysop's page is for the "
                                     "sysop.</p></main>");
            }
            if (request.path == "/sysop") return Sysop(*session);
            if (request.path == "/sysop/screens") return SysopScreens(request, *session);
            if (request.path == "/sysop/render") return SysopRender(request, *session);
        }
        return Html(404,
                    PageHead("Not found") + Header(*session) + "<main><p>No such page.</p></main>");
    }();
    // Pages are made for one caller at one moment: never kept, never framed.
    response.headers.emplace_back("Cache-Control", "no-store");
    response.headers.emplace_back("X-Content-Type-Options", "nosniff");
    response.headers.emplace_back("X-Frame-Options", "DENY");
    response.headers.emplace_back("Referrer-Policy", "same-origin");
    // Inline styles must stay allowed: PageHead embeds the style sheet and ScreenPage places each
    // button with a style attribute. Scripts fall under default-src 'none', so the pages have to
    // work without any. img-src 'self' is there for the pictures of SysopScreens.
    response.headers.emplace_back("Content-Security-Policy",
                                  "default-src 'none'; style-src 'unsafe-inline'; img-src 'self'; "
                                  "form-action 'self'; frame-ancestors 'none'");
    return response;
}

Response App::LoginPage(const std::string& notice, int status) {
    std::string html = PageHead("Log in") + "<main><h1>Log in</h1>";
    if (!notice.empty()) html += "<p class=\"notice\" id=\"notice\">" + HtmlEscape(notice) + "</p>";
    html +=
        "<form class=\"login\" method=\"post\" action=\"/login\">"
        "<label for=\"user\">User id or handle</label>"
        "<input id=\"user\" name=\"user\" autocomplete=\"username\" required>"
        "<label for=\"password\">Password</label>"
        "<input id=\"password\" name=\"password\" type=\"password\" "
        "autocomplete=\"current-password\" required>"
        "<span></span><button type=\"submit\" id=\"login\">Log in</button></form>";
    if (config_.guest) {
        html +=
            "<form method=\"post\" action=\"/guest\"><p><button type=\"submit\" id=\"guest\">"
            "Look around as a guest</button></p></form>";
    }
    html += "</main></body></html>";
    return Html(status, html);
}

// The waits are checked before the caller is looked up, so an attempt made too early costs no
// password check. Such an attempt is not counted as a failure either, so the wait does not grow
// while a caller keeps trying.
Response App::Login(const Request& request) {
    const std::string user = Param(request, "user");
    const std::string password = Param(request, "password");
    const int64_t now = Now();
    // Folding the case makes "Bob" and "BOB" share one failure count.
    std::string lowered = user;
    for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Two counts run side by side: one for an address that tries many names, one for a name tried
    // from many addresses. The prefixes keep a user name that looks like an address from sharing
    // that address's count.
    const std::string subjects[] = {"addr:" + request.remoteAddress, "user:" + lowered};
    // Failed logins in a row make each subject wait, doubling from the fifth.
    for (const std::string& subject : subjects) {
        base::Result<std::pair<int64_t, int64_t>> failures = store_.Failures(subject);
        // When the counts cannot be read the login is refused, because going on would skip the
        // wait.
        if (!failures) return LoginPage("The board database failed.", 500);
        const auto [count, last] = *failures;
        if (count >= kFreeFailures) {
            // Four failures give 1 second, five give 2, twelve give 256; from thirteen on the 512
            // is capped at 300. Limiting the exponent to 9 also keeps the shift within 64 bits
            // however large the count grows. With six failures, the last at second 1000, the wait
            // is 4: at 1002 the notice says 2 seconds, and at 1004 the attempt goes on.
            const int64_t wait = std::min<int64_t>(
                kLongestWait, int64_t{1} << std::min<int64_t>(count - kFreeFailures, 9));
            if (now < last + wait) {
                std::fprintf(stderr, "kivweb: login of '%s' from %s slowed down (%lld failures)\n",
                             LogText(user).c_str(), request.remoteAddress.c_str(),
                             static_cast<long long>(count));
                return LoginPage("Too many failed logins; try again in " +
                                     std::to_string(last + wait - now) + " seconds.",
                                 429);
            }
        }
    }
    std::optional<Caller> caller;
    // Overlong input skips the lookup and leaves the caller empty, so it ends as an ordinary
    // failed login and is counted. This bounds the text that the store and the password check have
    // to handle.
    if (user.size() <= 64 && password.size() <= 256) {
        base::Result<std::optional<Caller>> found = store_.FindCaller(user);
        if (!found) return LoginPage("The board database failed.", 500);
        caller = *found;
    }
    // The order matters: the hash may be read only when a caller was found, and an account without
    // a stored hash cannot log in by password. An unknown name, a missing hash and a wrong
    // password all lead to the same notice, so the reply does not say which it was.
    const bool good =
        caller && !caller->passwordHash.empty() && VerifyPassword(caller->passwordHash, password);
    if (!good) {
        for (const std::string& subject : subjects) (void)store_.AddFailure(subject, now);
        std::fprintf(stderr, "kivweb: failed login of '%s' from %s\n", LogText(user).c_str(),
                     request.remoteAddress.c_str());
        return LoginPage("Wrong user or password.", 401);
    }
    // A success clears the address's count as well as the name's, so both count only failures in a
    // row.
    for (const std::string& subject : subjects) (void)store_.ClearFailures(subject);
    return StartSession(caller->id);
}

Response App::Guest(const Request& request) {
    // The login page merely hides the guest button when guests are off; a post can arrive without
    // it, so the setting is checked again here.
    if (!config_.guest) return LoginPage("Guests are not let in on this board.", 403);
    (void)request;
    // User id 0 means a guest throughout: Screen and Text test for it to choose the guest's caller
    // file.
    return StartSession(0);
}

// The token itself goes only into the cookie, while the store gets its hash. The csrf value is a
// second, independent random text, because it is written into pages and must not reveal the
// cookie.
Response App::StartSession(int64_t userId) {
    const std::string token = RandomToken();
    Session session;
    session.tokenHash = TokenHash(token);
    session.userId = userId;
    session.csrf = RandomToken();
    const int64_t now = Now();
    const std::string time = LocalTime(now, "%Y-%m-%d %H:%M:%S");
    Session made;
    base::Result<LoginOutcome> outcome =
        store_.Login(session, config_.nodes, now, config_.idleSeconds, time, time, made);
    if (!outcome) {
        std::fprintf(stderr, "kivweb: cannot log in caller %lld: %s\n",
                     static_cast<long long>(userId), outcome.error().message.c_str());
        return LoginPage("The board could not take the call; please try again.", 503);
    }
    // A full board is a normal outcome and not an error of the store. No cookie is set, so the
    // caller simply tries again from the login page.
    if (*outcome == LoginOutcome::kAllLinesBusy) {
        std::fprintf(stderr, "kivweb: all %d lines busy for caller %lld\n", config_.nodes,
                     static_cast<long long>(userId));
        return Html(503,
                    PageHead("All lines busy") +
                        "<main><h1>All lines busy</h1><p id=\"busy\">Every one of the "
                        "board's " +
                        std::to_string(config_.nodes) +
                        " lines is taken. Please call again in a few minutes.</p>"
                        "<p><a href=\"/login\">Back to the login</a></p></main></body></html>");
    }
    std::fprintf(stderr, "kivweb: caller %lld logged in on node %d\n",
                 static_cast<long long>(userId), made.node);
    Response response = Redirect("/screen?p=" + UrlEncode(config_.startScreen));
    // The cookie has no Max-Age, so it ends with the browser session, while the idle limit is
    // applied through the store. Secure depends on the configuration because browsers do not keep
    // such a cookie when it comes over plain http.
    response.headers.emplace_back("Set-Cookie", std::string(kSessionCookie) + "=" + token +
                                                    "; Path=/; HttpOnly; SameSite=Strict" +
                                                    (config_.secureCookie ? "; Secure" : ""));
    return response;
}

Response App::Logout(const Request&, const Session& session) {
    const std::string time = LocalTime(Now(), "%Y-%m-%d %H:%M:%S");
    if (base::Result<void> done = store_.Logout(session.tokenHash, time); !done) {
        std::fprintf(stderr, "kivweb: logout: %s\n", done.error().message.c_str());
    }
    std::fprintf(stderr, "kivweb: caller %lld logged out of node %d\n",
                 static_cast<long long>(session.userId), session.node);
    Response response = Redirect("/login");
    // A browser replaces a cookie only when name and path match those it was set with, so both
    // must stay the same as in StartSession. Max-Age=0 then deletes it. This happens even when the
    // store reported an error above.
    response.headers.emplace_back("Set-Cookie", std::string(kSessionCookie) +
                                                    "=; Path=/; HttpOnly; SameSite=Strict; "
                                                    "Max-Age=0");
    return response;
}

// Makes the caller file once per node and kind, such as node3.ini and guest3.ini, and keeps one
// that exists. A change to config_.boardValues therefore reaches a node only when its file is made
// anew. The guest has a file of its own because it carries the extra user lines. The path is set
// even when the result is false.
bool App::NodeCallerFile(int node, bool guest, std::string& path) {
    path = config_.runDir + "/" + (guest ? "guest" : "node") + std::to_string(node) + ".ini";
    // Held from the test for the file to its writing, so two requests cannot both find it missing
    // and write it.
    std::lock_guard lock(filesMutex_);
    if (fs::exists(path)) return true;
    // The board's values, then the node's: its line and its file number.
    std::string text = "[caller]\n" + config_.boardValues + "FileNumber=" + std::to_string(node) +
                       "\nLineNumber=" + std::to_string(node) + "\n";
    if (guest) text += "UserId=0\nUserHandle=Guest\n";
    // Made whole beside its place and renamed there: a killed server leaves
    // no half file and no temporary.
    return win::ReplaceFileAtomically(path, text, 0600).ok();
}

// Leaves one fault in three places: the error log, the store's error list that the sysop's page
// shows, and the page for the caller. The text of the fault is shown to the caller as it stands,
// so it should be worded for one.
Response App::Failure(const Session& session, const std::string& parameters,
                      const std::string& what, int status) {
    std::fprintf(stderr, "kivweb: node %d, \"%s\": %s\n", session.node, LogText(parameters).c_str(),
                 what.c_str());
    (void)store_.AddError(LocalTime(Now(), "%Y-%m-%d %H:%M:%S"), session.node, parameters, what);
    return Html(status, PageHead("The screen could not be made") + Header(session) +
                            "<main><h1>The screen could not be made</h1><p id=\"failure\">" +
                            HtmlEscape(what) +
                            "</p><p><a href=\"/\">Back to the start</a></p></main></body></html>");
}

namespace {

// Holds the node's lock file while its generated files are made and read:
// two requests of one session never write the node's file at once.
class NodeLock {
  public:
    NodeLock(const std::string& runDir, int node) {
        // A lock from flock belongs to the opened file, so each request must open it anew; that
        // way it holds between threads of this process as well as between processes. O_CLOEXEC
        // keeps the descriptor out of programs started meanwhile, which would otherwise hold the
        // lock on after the destructor closes it.
        fd_ = open((runDir + "/node" + std::to_string(node) + ".lock").c_str(),
                   O_CREAT | O_RDWR | O_CLOEXEC, 0600);
        // Waits without a time limit until the other holder is done.
        if (fd_ >= 0) flock(fd_, LOCK_EX);
    }
    ~NodeLock() {
        // Closing the descriptor releases the lock. The file itself stays for the next request.
        if (fd_ >= 0) close(fd_);
    }
    // A copy would close the same descriptor a second time, and by then its number may belong to
    // another file.
    NodeLock(const NodeLock&) = delete;
    NodeLock& operator=(const NodeLock&) = delete;

  private:
    int fd_ = -1;
};

}  // namespace

Response App::Screen(const Request& request, const Session& session) {
    const std::string parameters = Param(request, "p");
    if (!IsParameterText(parameters)) {
        return Html(400, PageHead("Refused") + Header(session) +
                             "<main><p class=\"notice\" id=\"refused\">That is not a screen of "
                             "this board.</p></main></body></html>");
    }
    // Without a space find gives npos, and substr then takes the whole text as the name.
    const std::string name = parameters.substr(0, parameters.find(' '));
    if (!IsScreenName(name) || !fs::is_regular_file(fs::path(config_.screenDir) / name)) {
        return Html(404, PageHead("Not found") + Header(session) +
                             "<main><p class=\"notice\" id=\"refused\">The board has no screen " +
                             HtmlEscape(name) + ".</p></main></body></html>");
    }
    std::string callerFile;
    if (!NodeCallerFile(session.node, session.userId == 0, callerFile))
        return Failure(session, parameters, "the node's caller file cannot be written", 500);
    // Must stay in scope until the generated file has been read. Released right after the worker,
    // it would let another request on the same node overwrite the file before ReadFile gets to it.
    NodeLock lock(config_.runDir, session.node);
    WorkerRequest worker{
        config_.kivhost, "screen",   parameters,     config_.board,
        callerFile,      config_.db, session.userId, std::chrono::milliseconds(config_.workerMs)};
    WorkerRun run = RunWorker(worker);
    // Printed before the result is tested, so the worker's own lines are in the log for a failed
    // run too.
    for (const std::string& line : run.logLines)
        std::fprintf(stderr, "kivweb: node %d log: %s\n", session.node, line.c_str());
    // The choice between 504 and 500 hangs on the wording of the worker's error text. Changing
    // "did not finish" where it is made would silently turn timeouts into 500.
    if (!run.ok)
        return Failure(session, parameters, run.error,
                       run.error.find("did not finish") != std::string::npos ? 504 : 500);
    // The name comes out of the worker's run, so it gets the same check as a name from a request
    // before it is joined to the directory.
    if (!run.shown || !IsPlainFileName(*run.shown))
        return Failure(session, parameters, "the plug-in showed no screen", 500);
    bool read = false;
    const std::string screen = ReadFile(fs::path(config_.screenDir) / *run.shown, read);
    if (!read) return Failure(session, parameters, "the generated screen cannot be read", 500);
    std::vector<std::pair<std::string, std::string>> messages;
    for (const PluginMessage& message : run.messages)
        messages.emplace_back(message.caption, message.text);
    return ScreenPage(session, screen, run.status, parameters, messages);
}

// Draws a file as it stands, with no worker and so without replacing macros. ScreenPage links here
// only for screens without a '^'; the others go to /screen.
Response App::Show(const Request& request, const Session& session) {
    const std::string name = Param(request, "f");
    if (!IsScreenName(name) || !fs::is_regular_file(fs::path(config_.screenDir) / name)) {
        return Html(404, PageHead("Not found") + Header(session) +
                             "<main><p class=\"notice\" id=\"refused\">The board has no screen "
                             "of that name.</p></main></body></html>");
    }
    bool read = false;
    const std::string screen = ReadFile(fs::path(config_.screenDir) / name, read);
    if (!read) return Failure(session, name, "the screen cannot be read", 500);
    return ScreenPage(session, screen, name, name, {});
}

Response App::ScreenPage(const Session& session, const std::string& screen,
                         const std::string& title, const std::string& parameters,
                         const std::vector<std::pair<std::string, std::string>>& messages) {
    kivrender::SvgResult svg = kivrender::RenderScreenSvg(screen);
    // A screen that ends in the middle of a record is refused as a whole, because the drawing
    // would look complete while lacking its end.
    if (svg.result.empty || svg.result.truncated) {
        return Failure(session, parameters,
                       svg.result.empty ? "the plug-in wrote an empty screen"
                                        : "the plug-in wrote half a screen",
                       500);
    }
    std::string document = svg.document.toStdString();
    // Drops whatever stands before the root element, such as an XML declaration, which has no
    // place inside an HTML page. The rest goes in unescaped because it is markup.
    if (const size_t start = document.find("<svg"); start != std::string::npos)
        document.erase(0, start);
    std::string html = PageHead(title.empty() ? "Kiv Pro" : title) + Header(session) +
                       "<main><div class=\"screen\" id=\"screen\" data-parameters=\"" +
                       HtmlEscape(parameters) + "\">" + document;
    int position = 0;
    for (const kivrender::ScreenButton& button : svg.result.buttons) {
        // Counted before the skip, so an element id follows the button's place in the screen file
        // and not its place among the buttons shown.
        ++position;
        if (button.area.isEmpty()) continue;
        // The button's area is measured from the bottom of the screen, so a top of 10 becomes 490
        // on the page. Host units serve directly as pixels because the style sheet makes the
        // screen 640 pixels wide, the same as kScreenWidth; the two must change together.
        const int top = kivrender::kScreenHeight + button.area.top();
        const std::string place = "left:" + std::to_string(button.area.left()) +
                                  "px;top:" + std::to_string(top) +
                                  "px;width:" + std::to_string(button.area.width()) +
                                  "px;height:" + std::to_string(button.area.height()) + "px";
        const std::string label = HtmlEscape(Cp1252ToUtf8(button.text));
        // Stays empty when no case below fits; the button is then only part of the picture. A
        // plug-in call whose parameters are refused is still tried as the name of a screen.
        std::string href;
        if (IsCall(button, "KIVPRO.DLL") && IsParameterText(button.parameter)) {
            href = "/screen?p=" + UrlEncode(button.parameter);
        } else if (IsCall(button, "KIVPROTP.DLL") && IsParameterText(button.parameter)) {
            href = "/text?p=" + UrlEncode(button.parameter);
        } else if (IsScreenName(button.text) &&
                   fs::is_regular_file(fs::path(config_.screenDir) / button.text)) {
            // A chain to another screen: generated when it holds macros.
            bool read = false;
            const std::string target = ReadFile(fs::path(config_.screenDir) / button.text, read);
            href = (target.find('^') != std::string::npos ? "/screen?p=" : "/show?f=") +
                   UrlEncode(button.text);
        }
        std::string upper = button.text;
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        const std::string id = "button" + std::to_string(position);
        // The visible text is already in the drawing, so the link or form lies over it and carries
        // the label only as a tooltip and in a clipped span. A link takes precedence; LOGOFF
        // becomes a form because /logout wants a post with the csrf value.
        if (!href.empty()) {
            html += "<a class=\"kb\" id=\"" + id + "\" href=\"" + HtmlEscape(href) + "\" style=\"" +
                    place + "\" title=\"" + label + "\"><span>" + label + "</span></a>";
        } else if (upper == "LOGOFF") {
            html += "<form class=\"kb\" method=\"post\" action=\"/logout\" style=\"" + place +
                    "\"><input type=\"hidden\" name=\"csrf\" value=\"" + session.csrf +
                    "\"><button type=\"submit\" id=\"" + id + "\" title=\"" + label + "\"><span>" +
                    label + "</span></button></form>";
        }
    }
    html += "</div>";
    // The open attribute and the dialog form method show and close the message without a script,
    // which the page's policy would block. Caption and text are escaped but not converted, unlike
    // button texts.
    for (const auto& [caption, text] : messages) {
        html += "<dialog open class=\"message\"><h2>" + HtmlEscape(caption) + "</h2><p>" +
                HtmlEscape(text) +
                "</p><form method=\"dialog\"><button>OK</button></form></dialog>";
    }
    html += "</main></body></html>";
    return Html(200, html);
}

Response App::Text(const Request& request, const Session& session) {
    const std::string parameters = Param(request, "p");
    if (!IsParameterText(parameters)) {
        return Html(400, PageHead("Refused") + Header(session) +
                             "<main><p class=\"notice\" id=\"refused\">That is not a text of "
                             "this board.</p></main></body></html>");
    }
    std::string callerFile;
    if (!NodeCallerFile(session.node, session.userId == 0, callerFile))
        return Failure(session, parameters, "the node's caller file cannot be written", 500);
    NodeLock lock(config_.runDir, session.node);
    WorkerRequest worker{
        config_.kivhost, "text",     parameters,     config_.board,
        callerFile,      config_.db, session.userId, std::chrono::milliseconds(config_.workerMs)};
    WorkerRun run = RunWorker(worker);
    if (!run.ok) return Failure(session, parameters, run.error, 500);
    // The text plug-in reports its result as a text file name instead of a shown screen; it is
    // checked the same way before the read.
    if (!run.textFile || !IsPlainFileName(*run.textFile))
        return Failure(session, parameters, "the text plug-in made no text", 500);
    bool read = false;
    const std::string text = ReadFile(fs::path(config_.screenDir) / *run.textFile, read);
    if (!read) return Failure(session, parameters, "the text cannot be read", 500);
    // The file's bytes are in code page 1252 while the page is UTF-8, so they are converted before
    // they are escaped.
    return Html(200, PageHead(run.status.empty() ? parameters : run.status) + Header(session) +
                         "<main><pre class=\"text\" id=\"text\">" + HtmlEscape(Cp1252ToUtf8(text)) +
                         "</pre><p><a href=\"/\">Back</a></p></main></body></html>");
}

Response App::Sysop(const Session& session) {
    std::string html = PageHead("Sysop") + Header(session) +
                       "<main><h1>Lines</h1>"
                       "<table id=\"nodes\"><tr><th>Node</th><th>Caller</th><th>Idle</th></tr>";
    // A query that fails leaves its table with the headings only, and the rest of the page is
    // still made. The same holds for the calls, the errors and the list of callers below.
    if (base::Result<std::vector<NodeUse>> nodes = store_.Nodes(Now())) {
        for (const NodeUse& node : *nodes) {
            html += "<tr><td>" + std::to_string(node.node) + "</td><td>" +
                    HtmlEscape(Cp1252ToUtf8(node.handle)) + " (" + std::to_string(node.userId) +
                    ")</td><td>" + std::to_string(node.idleSeconds) + " s</td></tr>";
        }
    }
    html +=
        "</table><h1>Today's callers</h1><table id=\"calls\"><tr><th>Caller</th><th>Node</th>"
        "<th>On</th><th>Off</th></tr>";
    // Passes the date alone, in the same format as the front part of the stamps that StartSession
    // hands to the store, so that the list begins with today.
    if (base::Result<std::vector<CallRow>> calls =
            store_.CallsSince(LocalTime(Now(), "%Y-%m-%d"))) {
        for (const CallRow& call : *calls) {
            html += "<tr><td>" + HtmlEscape(Cp1252ToUtf8(call.handle)) + "</td><td>" +
                    std::to_string(call.node) + "</td><td>" + HtmlEscape(call.login) + "</td><td>" +
                    HtmlEscape(call.logout.empty() ? "on line" : call.logout) + "</td></tr>";
        }
    }
    html +=
        "</table><h1>The plug-ins' last errors</h1><table id=\"errors\"><tr><th>When</th>"
        "<th>Node</th><th>Parameters</th><th>Error</th></tr>";
    if (base::Result<std::vector<ErrorRow>> errors = store_.LastErrors(20)) {
        for (const ErrorRow& error : *errors) {
            html += "<tr><td>" + HtmlEscape(error.happened) + "</td><td>" +
                    std::to_string(error.node) + "</td><td>" +
                    HtmlEscape(Cp1252ToUtf8(error.parameters)) + "</td><td>" +
                    HtmlEscape(Cp1252ToUtf8(error.message)) + "</td></tr>";
        }
    }
    // What the template checker finds in the board's templates, so that the
    // sysop learns of a fault before a caller sees it.
    html +=
        "</table><h1>The templates' findings</h1><table id=\"findings\"><tr><th>File</th>"
        "<th>Place</th><th>Severity</th><th>Finding</th></tr>";
    templatecheck::CheckOptions checkOptions;
    checkOptions.screenDirectory = config_.screenDir;
    checkOptions.boardDirectory = config_.board;
    // The check runs anew each time the page is opened, so a corrected template shows at the next
    // reload.
    const std::vector<templatecheck::Finding> findings =
        templatecheck::CheckBoard(config_.screenDir, checkOptions);
    for (const templatecheck::Finding& finding : findings) {
        const templatecheck::Place& at = finding.place;
        std::string place;
        // A line or record of 0 means that the finding has no such place. With neither, the cell
        // stays empty.
        if (at.line > 0) {
            place = "line " + std::to_string(at.line) + ", column " + std::to_string(at.column);
        } else if (at.record > 0) {
            place = "record " + std::to_string(at.record) + ", byte " + std::to_string(at.offset);
        }
        html += "<tr><td>" + HtmlEscape(Cp1252ToUtf8(fs::path(finding.file).filename().string())) +
                "</td><td>" + HtmlEscape(place) + "</td><td>" +
                templatecheck::SeverityName(finding.severity) + "</td><td>" +
                HtmlEscape(Cp1252ToUtf8(finding.message)) + "</td></tr>";
    }
    if (findings.empty()) {
        html += "<tr><td colspan=\"4\">Every template of the board passes the checker.</td></tr>";
    }
    html +=
        "</table><h1>The screens for a caller</h1><form method=\"get\" "
        "action=\"/sysop/screens\"><select name=\"caller\" id=\"caller\">";
    if (base::Result<std::vector<Caller>> callers = store_.Callers()) {
        for (const Caller& caller : *callers) {
            html += "<option value=\"" + std::to_string(caller.id) + "\">" +
                    std::to_string(caller.id) + " " + HtmlEscape(Cp1252ToUtf8(caller.handle)) +
                    "</option>";
        }
    }
    html +=
        "</select> <button type=\"submit\" id=\"show-screens\">Show every screen</button>"
        "</form></main></body></html>";
    return Html(200, html);
}

namespace {

// The board's templates: the screen files but the generated ones (kivNNNNN.scr).
std::vector<std::string> Templates(const std::string& screenDir) {
    std::vector<std::string> names;
    std::error_code error;
    // With the error code passed in, a directory that cannot be opened gives an empty list instead
    // of an exception.
    for (const fs::directory_entry& entry : fs::directory_iterator(screenDir, error)) {
        const std::string name = entry.path().filename().string();
        std::string upper = name;
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (!entry.is_regular_file() || !IsPlainFileName(name)) continue;
        if (upper.size() < 4 || upper.compare(upper.size() - 4, 4, ".SCR") != 0) continue;
        // Generated names are told by their prefix and total length: kiv00012.scr has 3 + 5 + 4 =
        // 12 characters and is left out.
        if (upper.rfind("KIV", 0) == 0 && upper.size() == 12) continue;
        names.push_back(name);
    }
    // A directory is read in no particular order; sorting keeps the sysop's page the same from one
    // load to the next.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

Response App::SysopScreens(const Request& request, const Session& session) {
    const std::string caller = Param(request, "caller");
    // Digits only, so the value can go into the page and the picture addresses without escaping.
    // At most 18 of them, because the largest such number still fits in 64 bits and std::stoll in
    // SysopRender cannot go out of range.
    if (caller.empty() || caller.size() > 18 ||
        !std::all_of(caller.begin(), caller.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return Html(400, PageHead("Refused") + Header(session) +
                             "<main><p class=\"notice\">Choose a caller.</p></main>");
    }
    std::string html = PageHead("Screens for caller " + caller) + Header(session) +
                       "<main><h1>Every screen for caller " + caller + "</h1>";
    // Runs no worker itself: the browser asks for each picture separately through /sysop/render.
    // Those requests share the sysop's node and its lock, so the pictures are made one after
    // another.
    for (const std::string& name : Templates(config_.screenDir)) {
        html += "<h2>" + HtmlEscape(name) + "</h2><img class=\"sample\" width=\"640\" alt=\"" +
                HtmlEscape(name) + "\" src=\"/sysop/render?caller=" + caller +
                "&amp;f=" + UrlEncode(name) + "\">";
    }
    html += "</main></body></html>";
    return Html(200, html);
}

Response App::SysopRender(const Request& request, const Session& session) {
    const std::string caller = Param(request, "caller");
    const std::string name = Param(request, "f");
    // The same checks as in SysopScreens are made again, because this address can be requested
    // directly. The replies to faults have an empty body, as an img element shows its alternative
    // text, the file's name, in place of a missing picture.
    if (caller.empty() || caller.size() > 18 ||
        !std::all_of(caller.begin(), caller.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
        !IsScreenName(name) || !fs::is_regular_file(fs::path(config_.screenDir) / name)) {
        return Html(400, "");
    }
    std::string callerFile;
    // Uses the node file of the sysop's own line; the chosen caller comes in only through the user
    // id given to the worker.
    if (!NodeCallerFile(session.node, false, callerFile)) return Html(500, "");
    NodeLock lock(config_.runDir, session.node);
    const long long id = std::stoll(caller);
    WorkerRequest worker{
        config_.kivhost, "screen",   name, config_.board,
        callerFile,      config_.db, id,   std::chrono::milliseconds(config_.workerMs)};
    WorkerRun run = RunWorker(worker);
    bool read = false;
    std::string screen;
    // The tests run from left to right, so the name is touched only when the run succeeded and
    // gave one. In every other case the flag stays false, and one test below covers them all.
    if (run.ok && run.shown && IsPlainFileName(*run.shown))
        screen = ReadFile(fs::path(config_.screenDir) / *run.shown, read);
    // Failure is called for its log line and its entry in the error list; its HTML page is dropped
    // because an image was asked for. A run that succeeded without showing a screen has no error
    // text, so one is made up here.
    if (!read) {
        (void)Failure(session, name,
                      run.error.empty() ? "no screen for caller " + caller : run.error, 500);
        return Html(500, "");
    }
    kivrender::SvgResult svg = kivrender::RenderScreenSvg(screen);
    Response response;
    // The type must be set, since the nosniff header that Handle adds keeps the browser from
    // working out by itself that this is a picture.
    response.contentType = "image/svg+xml";
    response.body = svg.document.toStdString();
    return response;
}

}  // namespace kivweb
